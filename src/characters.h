// The character classes that every text reader shares, in ASCII whatever
// the locale, so that a file reads the same on every machine. Each takes an
// int, so that a character read by getc, EOF included, and a char alike
// may be tested.
#pragma once

inline bool is_digit(int c) { return c >= '0' && c <= '9'; }
// A blank separates the values of a line: a space or a tab.
inline bool is_blank(int c) { return c == ' ' || c == '\t'; }
inline bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
