// The Cu fixture (cu_emt, made by make_cu_fixture.py) read as the program
// reads it: e-v.dat and a thermal_properties.yaml per volume.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "thermal/phonopy_input.h"
#include "thermal/qha.h"
#include "thermal/text_file.h"

inline QhaInput cu_fixture() {
  const std::string dir = THERMAL_FIXTURE_DIR;
  std::string text, why;
  EnergyVolumes ev;
  EXPECT_TRUE(read_whole_file(dir + "/e-v.dat", &text, &why)) << why;
  EXPECT_TRUE(read_energy_volumes(text, "e-v.dat", &ev, &why)) << why;
  std::vector<PhononTable> tables(ev.volume.size());
  std::vector<std::string> names;
  for (size_t k = 0; k < tables.size(); ++k) {
    char name[64];
    std::snprintf(name, sizeof name, "/thermal_properties-%02zu.yaml", k + 1);
    names.push_back(dir + name);
    EXPECT_TRUE(read_whole_file(names.back(), &text, &why)) << why;
    EXPECT_TRUE(read_phonon_table(text, names.back(), &tables[k], &why)) << why;
  }
  QhaInput in;
  EXPECT_TRUE(gather_input(ev, "e-v.dat", tables, names, &in, &why)) << why;
  return in;
}
