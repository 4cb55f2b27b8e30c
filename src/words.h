// A console message on one line of text: the batch's error lines and the
// reader's messages for callers without a console. A message laid out for
// the console (leading blanks, numbers in fields of 12 columns) then reads
// as plain words.
#pragma once
#include <cstddef>

// Writes the words of text[0..n) into out[0..size), each parted from the
// one before by one blank, runs of blanks and the blanks at either end
// dropped; *words counts the words written so far across calls, so that
// the first word of a later call gets its blank too. Stops where out is
// full. Returns the number of bytes written; writes no NUL.
size_t put_words(const char* text, size_t n, char* out, size_t size, int* words);
