// The run's table and its JSON, and the lines that name the flagged rows.
#pragma once
#include <string>
#include <vector>

#include "thermal/qha.h"

// The table: a header of two lines (names, units), then a row per
// temperature: T, V, sigma V, G, sigma G, B_T, sigma B_T, B', alpha,
// sigma alpha, Cp, gamma, flags ("-" for none); NaN where a row has no
// number.
void append_qha_table(const QhaResult& r, std::string& out);

// One JSON object of arrays, every number in its shortest round-trip text
// (null for NaN), the flags a list of names per row.
void append_qha_json(const QhaResult& r, std::string& out);

// One line per kind of flag that some row carries: what it means and at
// which temperatures, for standard error; the volumes' range is the data's
// (A^3).
std::vector<std::string> flagged_lines(const QhaResult& r, double v_min, double v_max);

// Whether any row has a volume.
bool any_row_stands(const QhaResult& r);
