// From a reply's 80-character field to the path that is opened.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "dialogue/paths.h"

namespace {

std::string field_of(const std::string& reply, char fill = ' ') {
  std::string f(NAMELEN, fill);
  f.replace(0, reply.size(), reply);
  return f;
}

struct Resolved {
  bool ok;
  std::string path;
};

Resolved resolve(const std::string& field) {
  char out[MAXPATH + 1];
  bool ok = resolve_path(field.data(), out);
  return {ok, out};
}

std::string cwd() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf);
}

TEST(ResolvePath, TrimsJoinsAndExpands) {
  setenv("HOME", "/home/user", 1);
  struct Case {
    std::string field;
    std::string path;
  } cases[] = {
      {field_of("data.txt"), cwd() + "/data.txt"},
      {field_of("  data.txt"), cwd() + "/data.txt"},           // leading blanks dropped
      {field_of("data.txt", '\0'), cwd() + "/data.txt"},       // trailing NULs dropped
      {field_of("data.txt \0 \0"), cwd() + "/data.txt"},       // any mix of both
      {field_of("/abs/data.txt"), "/abs/data.txt"},
      {field_of("~/data.txt"), "/home/user/data.txt"},
      {field_of("~data.txt"), cwd() + "/~data.txt"},           // only a tilde and a slash expand
      {field_of("a b"), cwd() + "/a b"},                       // inner blanks stay
      {field_of(""), cwd()},                                   // empty: the directory itself
      {std::string(NAMELEN, '\0'), cwd()},                     // an unset field likewise
  };
  for (const Case& c : cases) {
    Resolved r = resolve(c.field);
    EXPECT_TRUE(r.ok) << c.field;
    EXPECT_EQ(r.path, c.path) << c.field;
  }
}

TEST(ResolvePath, HomeVariants) {
  // Without a home, ~/data.txt names nothing: not /data.txt.
  unsetenv("HOME");
  EXPECT_FALSE(resolve(field_of("~/data.txt")).ok);
  setenv("HOME", "", 1);
  EXPECT_FALSE(resolve(field_of("~/data.txt")).ok);
  EXPECT_EQ(resolve(field_of("~data.txt")).path, cwd() + "/~data.txt");  // no home needed
  setenv("HOME", "rel", 1);                                     // a relative home is relative
  EXPECT_EQ(resolve(field_of("~/data.txt")).path, cwd() + "/rel/data.txt");
}

TEST(ResolvePath, RefusesWhatCannotBeOpenedAsGiven) {
  // Exactly 4096 characters is still a path; one more is not.
  std::string home = "/" + std::string(MAXPATH - 1 - 9, 'h');
  setenv("HOME", home.c_str(), 1);
  Resolved at_limit = resolve(field_of("~/data.txt"));
  EXPECT_TRUE(at_limit.ok);
  EXPECT_EQ(at_limit.path.size(), static_cast<size_t>(MAXPATH));
  home += "h";
  setenv("HOME", home.c_str(), 1);
  Resolved over = resolve(field_of("~/data.txt"));
  EXPECT_FALSE(over.ok);
  EXPECT_EQ(over.path, "");

  // A NUL inside the name would make the system open a shorter name.
  std::string inner_nul = field_of("data");
  inner_nul[2] = '\0';
  EXPECT_FALSE(resolve(inner_nul).ok);
}

}  // namespace
