/*
 * Tests the evaluator's built-in functions by running statements and comparing the number returned
 * or the text left in r$. ExpressionFunctions runs text, numeric, window and object functions
 * against a TestHost owner with a few preset variables. It also checks argument errors, evaluation
 * without an owner and seeded random numbers. FileFunctions maps drive C: to a fresh temporary
 * folder and writes files there with exact bytes. It then checks nol, strtofile, strtoline and
 * strfromfile, including read-block boundaries, FIFOs, devices and planted links.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "script/expression_evaluator.h"
#include "script/evaluator_test_host.h"

namespace ksx {
namespace {

class ExpressionFunctions : public ::testing::Test {
 protected:
  // host is declared before ev, so it is built before its address is handed over and destroyed
  // after ev; the evaluator is seeded with 1.
  ExpressionFunctions() : ev(1) {
    ev.setOwner(&host);
    auto& v = ev.variables();
    v.setText("s$", "hello");
    v.setText("list$", "a,b,c,");
    v.setText("l3$", "a,b,c");
    v.setText("gap$", "a,,c,");
    v.setText("dash$", "a--b--c--");
    v.setText("aa$", "aaaa");
    v.setText("num$", "2.5");
    v.setText("obj$", "Logo");
    v.setNumber("k", 2);
    v.setNumber("n", 3);
    v.setNumber("one", 1);
  }

  // Assigns the expression to r$ and reads it back; "<unset>" stands for no text in r$ and never
  // matches an expected value.
  std::string text(const std::string& expression) {
    ev.evaluateStatement("r$ = " + expression);
    return ev.variables().getText("r$").value_or("<unset>");
  }

  TestHost host;
  ExpressionEvaluator ev;
};

TEST_F(ExpressionFunctions, TextFunctions) {
  // Positions are 1-based. chr keeps the low byte, so 321 = 256 + 65 gives "A". getarrayitem
  // counts an item only when a separator follows it, so item 3 of "a,b,c" is empty. extractname
  // and extractext split at the last dot. strcopy returns the whole text when the start lies past
  // the end or the count is 0, and it shortens a count that runs past the end. strchange does not
  // rescan what it inserted, so "aaa" becomes six a's.
  const std::pair<const char*, const char*> cases[] = {
      {"char(2.5)", "2.5"},
      {"char(3)", "3"},
      {"char(n)", "3"},
      {"char(x)", "0"},
      {"CHAR(1e10)", "10000000000"},  // names ignore case
      {"chr(65)", "A"},
      {"chr(321)", "A"},              // the low byte
      {"chr(0)", ""},
      {"getarrayitem(l3$, 3, ',')", ""},
      {"getarrayitem(list$, 3, ',')", "c"},
      {"getarrayitem(list$, 1, 0x2C)", "a"},
      {"getarrayitem(list$, k, ',')", "b"},
      {"getarrayitem(list$, 0, ',')", ""},
      {"getarrayitem(list$, 4, ',')", ""},
      {"getarrayitem(list, 1, ',')", ""},   // not written as a text variable
      {"getarrayitem(gap$, 3, ',')", ""},   // an empty item before it
      {"getarrayitem(dash$, 2, '--')", "-b"},
      {"winver()", "5.01.2600"},
      {R"(extractdrive('C:\dir\sub\name.tar.gz'))", "C:"},
      {R"(extractdir('C:\dir\sub\name.tar.gz'))", R"(\dir\sub\)"},
      {R"(extractname('C:\dir\sub\name.tar.gz'))", "name.tar"},
      {R"(extractext('C:\dir\sub\name.tar.gz'))", ".gz"},
      {R"(extractname('<SrcDir>\a.b'))", "a"},
      {R"(extractdir('<SrcDir>\a.b'))", R"(\demo\)"},
      {"extractext('noext')", ""},
      {"extractdrive('')", ""},
      {"low('\xc0" "BC')", "\xe0" "bc"},
      {"upp(s$)", "HELLO"},
      {"strcopy('abcdef', 2, 3)", "bcd"},
      {"strcopy(s$, k, 2)", "el"},
      {"strcopy('abc', 5, 1)", "abc"},
      {"strcopy('abc', 1, 0)", "abc"},
      {"strcopy('abc', 0, 2)", "a"},
      {"strcopy('abc', -5, 2)", "abc"},
      {"strcopy('abc', 2, 100)", "bc"},
      {"strcopy('abc', 2, 99999999999999999999)", "bc"},
      {"strcopy('abc', -99999999999999999999, 99999999999999999999)", "abc"},
      {"strdel('abcdef', 2, 3)", "aef"},
      {"strdel('abc', 5, 1)", "abc"},
      {"strdel('abc', 0, 2)", "bc"},
      {"strins('abc', 'X', 2)", "aXbc"},
      {"strins('abc', 'X', 0)", "Xabc"},
      {"strins('abc', 'X', 9)", "abcX"},
      {"strins('', 'X', 1)", ""},
      {"strchange('a.b.c', '.', '--')", "a--b--c"},
      {"strchange('aaa', 'a', 'aa')", "aaaaaa"},
      {"strchange('abc', '', 'x')", "abc"},
      {"strchange('', 'a', 'b')", ""},
      {"strget('abc', 3)", "c"},
      {"strget('abc', 0)", "a"},
      {"strget('abc', 4)", ""},
      {"strget('', 1)", ""},
      {"strset('abc', 2, 'XY')", "aXYc"},
      {"strset('abc', 2, '')", ""},
      {"strset('abc', 0, 'X')", "Xabc"},
      {"strset('abc', 9, 'X')", "abcX"},
      {"strofchar('ab', 3)", "ababab"},
      {"strofchar('ab', 0)", ""},
      {"strofchar('', 5)", ""},
      {"getmemory()", "4096/1024"},
      {"proctype()", "Test CPU"},
      {"currentobject()", "Owner"},
      {"'(' + strget( 'xyz' , 2 ) + ')'", "(y)"},
  };
  // All cases share one evaluator and its variables. hasError is checked after each case and
  // prints the evaluator's message, so a case whose text matched by accident still fails.
  for (const auto& [expression, expected] : cases) {
    EXPECT_EQ(text(expression), expected) << expression;
    EXPECT_FALSE(ev.hasError()) << expression << " -> " << ev.errorMessage();
  }
}

// 0x04000565 carries 0x0565 = 1381 in its low 16 bits, and for major version 4 only those bits
// make the build number. The minor number is printed with two digits, 0 as "00".
TEST_F(ExpressionFunctions, WinVerKeepsTheLowBuildBitsOfVersionFour) {
  host.version = {4, 0, 0x04000565};
  EXPECT_EQ(text("winver()"), "4.00.1381");
  host.version = {10, 0, 19045};
  EXPECT_EQ(text("winver()"), "10.00.19045");
}

// int truncates toward zero and leaves 1e300 as it is. abs drops the fraction too, so -2.7 gives
// 2. val reads the leading number of a text, so "12abc" gives 12. ord reads the byte unsigned, so
// 0xE9 gives 233. With aa$ = "aaaa" and separator "aa", finds at 0, 1 and 2 make 3.
TEST_F(ExpressionFunctions, NumericFunctions) {
  const std::pair<const char*, double> cases[] = {
      {"int(-2.7)", -2},
      {"int(2.7)", 2},
      {"int(1e300)", 1e300},
      {"abs(-2.7)", 2},
      {"ABS(4)", 4},
      {"int((1+2)*1.5)", 4},
      {"val('12abc')", 12},
      {"val('3' + '4')", 34},
      {"val(num$)", 2.5},
      {"val('1e2') + 1", 101},
      {"len('abc')", 3},
      {"len(s$)", 5},
      {"len(missing$)", 8},  // not a variable: the text as written
      {"len('')", 0},
      {"ord('A')", 65},
      {"ord('\xe9')", 233},
      {"ord('')", 0},
      {"pos('b', 'abc')", 2},
      {"pos('', 'abc')", 0},
      {"pos('z', 'abc')", 0},
      {"pos('l', s$)", 3},
      {"getarraynum(list$, ',')", 3},
      {"getarraynum(list$, 0x2C)", 3},
      {"getarraynum(list, ',')", 0},
      {"getarraynum(aa$, 'aa')", 3},  // each search starts one byte after the last find
      {"getarraynum(list$, '')", 0},
      {"usingwinnt()", 1},
      {"procfreq()", 2400},
      {"len('abc') * 2 + 1", 7},
  };
  for (const auto& [expression, expected] : cases) {
    // evaluateStatement returns the expression's value, so numeric cases need no result variable.
    EXPECT_EQ(ev.evaluateStatement(expression), expected) << expression;
    EXPECT_FALSE(ev.hasError()) << expression << " -> " << ev.errorMessage();
  }
}

// The host answers 100 or 200 plus the enum value, so each expected number shows the function
// reached the right metric.
TEST_F(ExpressionFunctions, WindowAndObjectFunctionsAskTheOwner) {
  const std::pair<const char*, WindowMetric> window[] = {
      {"mousex()", WindowMetric::MouseX},
      {"mousey()", WindowMetric::MouseY},
      {"mouselbutton()", WindowMetric::MouseLeftButton},
      {"mouserbutton()", WindowMetric::MouseRightButton},
      {"mousembutton()", WindowMetric::MouseMiddleButton},
      {"pubwidth()", WindowMetric::OuterWidth},
      {"pubheight()", WindowMetric::OuterHeight},
      {"clientwidth()", WindowMetric::ClientWidth},
      {"clientheight()", WindowMetric::ClientHeight},
      {"pubx()", WindowMetric::OuterX},
      {"puby()", WindowMetric::OuterY},
      {"screenwidth()", WindowMetric::ScreenWidth},
      {"screenheight()", WindowMetric::ScreenHeight},
      {"workareawidth()", WindowMetric::WorkAreaWidth},
      {"workareaheight()", WindowMetric::WorkAreaHeight},
      {"ismaximized()", WindowMetric::IsMaximized},
      {"isminimized()", WindowMetric::IsMinimized},
      {"screencolors()", WindowMetric::ScreenColors},
  };
  for (const auto& [expression, metric] : window)
    EXPECT_EQ(ev.evaluateStatement(expression), 100 + int(metric)) << expression;

  const std::pair<const char*, ObjectMetric> objects[] = {
      {"objectx(obj$)", ObjectMetric::X},
      {"objecty('Logo')", ObjectMetric::Y},
      {"objectwidth(Logo)", ObjectMetric::Width},
      {"objectheight( Logo )", ObjectMetric::Height},
      {"isvisible(Logo)", ObjectMetric::Visible},
      {"imagescrollx(Logo)", ObjectMetric::ImageScrollX},
      {"imagescrolly(Logo)", ObjectMetric::ImageScrollY},
      {"imagewidth(Logo)", ObjectMetric::ImageWidth},
      {"imageheight(Logo)", ObjectMetric::ImageHeight},
      {"scrollbarsize(Logo)", ObjectMetric::ScrollBarSize},
      {"getimageopacity(Logo)", ObjectMetric::ImageOpacity},
  };
  // The object name may come from a text variable, a quoted text or a bare word with blanks around
  // it; each must reach the host as "Logo".
  for (const auto& [expression, metric] : objects) {
    EXPECT_EQ(ev.evaluateStatement(expression), 200 + int(metric)) << expression;
    EXPECT_EQ(host.objectNames.back(), "Logo") << expression;
  }

  // The parameter name is trimmed and lowered before the host sees it, so ' LOOP ' arrives as
  // "loop" and the host answers 1.
  EXPECT_EQ(ev.evaluateStatement("getvideoparam('Movie', ' LOOP ')"), 1);
  EXPECT_EQ(host.objectNames.back(), "Movie");
  EXPECT_EQ(host.videoParams.back(), "loop");
}

TEST_F(ExpressionFunctions, ArgumentErrors) {
  struct Case {
    const char* expression;
    const char* errorText;
  };
  const Case cases[] = {
      {"r$ = strcopy('abc', 1)", " Wrong number of parameters."},
      {"r$ = 'x' + low('ABC'", " Expecting )"},
      {"r$ = low('ABC)", " Expecting '"},
      {"n = pos('a')", " Wrong number of parameters."},
      {"n = pos(',', 'a,b')", " Expecting '"},  // commas split even inside quotes
      {"n = val('1' x", " Expecting: ')'"},
  };
  // One evaluator runs all cases. Each statement's error replaces the previous one, so errorText
  // reflects only the current case.
  for (const Case& c : cases) {
    ev.evaluateStatement(c.expression);
    EXPECT_EQ(ev.errorText(), c.errorText) << c.expression;
  }
  // A wrong count and an unterminated call empty the whole text.
  EXPECT_EQ(text("'x' + strcopy('abc', 1) + 'y'"), "");
  EXPECT_EQ(text("'x' + low('ABC'"), "");
  // The last argument takes the rest of the text; brackets inside it are counted.
  EXPECT_EQ(text("strget('abc', 2, 'more')"), "b");
  // The single argument is the text between the outer quotes, a', 'b, which upp turns into A', 'B.
  EXPECT_EQ(text("upp('a', 'b')"), "A', 'B");
  EXPECT_EQ(ev.evaluateStatement("len('(a)')"), 3);
}

// A fresh evaluator with no owner set. Functions that need the owner give 0 or an empty text and
// raise no error; the 'x' + prefix makes that visible as r$ = "x".
TEST_F(ExpressionFunctions, WithoutAnOwnerFunctionsDoNothing) {
  ExpressionEvaluator bare(1);
  bare.variables().setText("s$", "hello");
  const char* numeric[] = {"len('abc')", "ord('A')",  "pos('b','abc')", "mousex()", "screenwidth()",
                           "objectx(Logo)", "nol('x')", "procfreq()", "getarraynum(s$, 'l')",
                           "strtofile('C:\\x', 'a', 0, 0)"};
  for (const char* expression : numeric) {
    EXPECT_EQ(bare.evaluateStatement(expression), 0) << expression;
    EXPECT_FALSE(bare.hasError()) << expression;
  }
  const char* texts[] = {"char(3)", "chr(65)", "currentobject()", "strcopy(s$, 1, 2)", "winver()"};
  for (const char* expression : texts) {
    bare.evaluateStatement(std::string("r$ = 'x' + ") + expression);
    EXPECT_EQ(bare.variables().getText("r$"), "x") << expression;
    EXPECT_FALSE(bare.hasError()) << expression;
  }
  // Numbers, rnd, int, abs and val need no owner; argument errors are still found.
  EXPECT_EQ(bare.evaluateStatement("int(2.5) + abs(-1) + val('2')"), 5);
  EXPECT_EQ(bare.evaluateStatement("usingwinnt()"), 1);
  bare.evaluateStatement("r$ = strcopy('abc', 1)");
  // Without an owner, the wrong argument count of strcopy is still found and reported with index
  // 11.
  EXPECT_EQ(bare.errorIndex(), 11);
}

// a and b share seed 42 and must draw identical sequences, while c with seed 43 must differ at
// least once in 500 draws. rnd(10) yields whole numbers from 0 to 10 inclusive, eleven values in
// all.
TEST_F(ExpressionFunctions, RandomNumbersRepeatWithTheSeed) {
  ExpressionEvaluator a(42), b(42), c(43);
  std::set<double> seen;
  bool differs = false;
  for (int i = 0; i < 500; ++i) {
    const double va = a.evaluateStatement("rnd(10)");
    EXPECT_EQ(va, b.evaluateStatement("rnd(10)"));
    differs = differs || va != c.evaluateStatement("rnd(10)");
    EXPECT_GE(va, 0);
    EXPECT_LE(va, 10);
    seen.insert(va);
  }
  EXPECT_TRUE(differs);
  EXPECT_EQ(seen.size(), 11u);  // every value 0..10 comes up
  // Reseeding both with 7 makes them agree again; rnd(0) gives 0, and the argument may be an
  // expression.
  a.seedRandom(7);
  b.seedRandom(7);
  EXPECT_EQ(a.evaluateStatement("rnd(1000)"), b.evaluateStatement("rnd(1000)"));
  EXPECT_EQ(a.evaluateStatement("rnd(0)"), 0);
  EXPECT_EQ(a.evaluateStatement("rnd(2+3) <= 5"), 1);
}

// ---- files ----

class FileFunctions : public ::testing::Test {
 protected:
  // root_ is declared before host, so it exists when folder() fills it in during host's
  // construction; the destructor removes the whole temporary tree.
  FileFunctions() : host(folder()), ev(1) { ev.setOwner(&host); }
  ~FileFunctions() override { std::filesystem::remove_all(root_); }

  // mkdtemp replaces the XXXXXX in place and creates a new directory with that unique name, which
  // becomes drive C:.
  const std::string& folder() {
    char pattern[] = "/tmp/ksx_expr_XXXXXX";
    root_ = mkdtemp(pattern);
    return root_;
  }
  // Binary mode keeps the bytes exactly, so CR LF pairs are written as given.
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) {
    std::ifstream in(root_ + "/" + name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  std::string text(const std::string& expression) {
    ev.evaluateStatement("r$ = " + expression);
    return ev.variables().getText("r$").value_or("<unset>");
  }

  std::string root_;
  TestHost host;
  ExpressionEvaluator ev;
};

// nol counts CR LF pairs plus one. A lone LF or CR does not end a line, an empty file has one
// line, and a missing file or an empty name gives 0. File names are matched without regard to
// case.
TEST_F(FileFunctions, NolCountsCrLfPairs) {
  write("three.txt", "a\r\nb\r\nc");
  write("bare.txt", "a\nb\rc");
  write("empty.txt", "");
  // A CR that ends one read block and its LF at the start of the next.
  write("split.txt", std::string(65535, 'x') + "\r\ny");
  const std::pair<const char*, double> cases[] = {
      {R"(nol('C:\three.txt'))", 3}, {R"(nol('C:\THREE.TXT'))", 3}, {R"(nol('C:\bare.txt'))", 1},
      {R"(nol('C:\empty.txt'))", 1}, {R"(nol('C:\split.txt'))", 2}, {R"(nol('C:\missing.txt'))", 0},
      {"nol('')", 0},
  };
  for (const auto& [expression, lines] : cases) EXPECT_EQ(ev.evaluateStatement(expression), lines) << expression;
}

// Arguments are file, text, append flag and new-line flag. The new-line flag puts CR LF before the
// text only when appending to an existing file, and the append flag accepts true in either case.
TEST_F(FileFunctions, StrToFileWritesAndAppends) {
  ev.variables().setText("f$", R"(C:\out.txt)");
  ev.variables().setText("t$", "hello");
  ev.variables().setNumber("yes", 1);
  EXPECT_EQ(ev.evaluateStatement("strtofile(f$, t$, 0, 0)"), 1);
  EXPECT_EQ(read("out.txt"), "hello");
  EXPECT_EQ(ev.evaluateStatement("strtofile(f$, 'more', true, yes)"), 1);
  EXPECT_EQ(read("out.txt"), "hello\r\nmore");
  EXPECT_EQ(ev.evaluateStatement("strtofile(f$, '!', TRUE, 0)"), 1);
  EXPECT_EQ(read("out.txt"), "hello\r\nmore!");
  EXPECT_EQ(ev.evaluateStatement("strtofile(f$, 'new', 0, 1)"), 1);
  EXPECT_EQ(read("out.txt"), "new");
  // Appending with a new line to a file that is not there yet starts it without one.
  EXPECT_EQ(ev.evaluateStatement(R"(strtofile('C:\fresh.txt', 'first', 1, 1))"), 1);
  EXPECT_EQ(read("fresh.txt"), "first");

  // A failed create returns 0 and shows one message with the path right after the '!'; an empty
  // name returns 0 without a message.
  EXPECT_EQ(ev.evaluateStatement(R"(strtofile('C:\no\such\dir.txt', 'x', 0, 0))"), 0);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], R"(Couldn't create the file!C:\no\such\dir.txt)");
  EXPECT_EQ(ev.evaluateStatement("strtofile('', 'x', 0, 0)"), 0);
  EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(FileFunctions, StrToLineReplacesOrInsertsALine) {
  struct Case {
    const char* before;
    const char* call;  // arguments after the file name
    double result;
    const char* after;
  };
  const Case cases[] = {
      {"a\r\nb\r\nc", "'X', 2, 1", 1, "a\r\nX\r\nc"},
      {"a\r\nb\r\nc", "'X', 2, 0", 1, "a\r\nX\r\nb\r\nc"},
      {"a\r\nb\r\nc", "'X', 1, 1", 1, "X\r\nb\r\nc"},
      {"a\r\nb\r\nc", "'X', 1, 0", 1, "X\r\na\r\nb\r\nc"},
      {"a\r\nb\r\nc", "'X', 3, 1", 1, "a\r\nb\r\nX"},
      {"a\r\nb\r\nc", "'X', 3, 0", 1, "a\r\nb\r\nX\r\nc"},
      {"", "'X', 1, 1", 1, "X"},
      {"a\r\n", "'X', 1, 1", 1, "X\r\n"},
      // Lines that are not there leave the file alone.
      {"a\r\nb\r\nc", "'X', 4, 1", 0, "a\r\nb\r\nc"},
      {"a\r\nb\r\nc", "'X', 0, 1", 0, "a\r\nb\r\nc"},
      {"a\r\nb\r\nc", "'X', 1.5, 1", 0, "a\r\nb\r\nc"},
      {"a\r\nb\r\nc", "'X', -1, 0", 0, "a\r\nb\r\nc"},
      {"a\r\n", "'X', 2, 0", 0, "a\r\n"},
  };
  for (const Case& c : cases) {
    write("lines.txt", c.before);
    const std::string call = std::string(R"(strtoline('C:\lines.txt', )") + c.call + ")";
    EXPECT_EQ(ev.evaluateStatement(call), c.result) << c.before << " " << call;
    EXPECT_EQ(read("lines.txt"), c.after) << c.before << " " << call;
    // The rewrite must not leave a "lines.txt.tmp" behind in any case.
    EXPECT_FALSE(std::filesystem::exists(root_ + "/lines.txt.tmp"));
  }
  // A missing file is neither created nor reported with a message.
  EXPECT_EQ(ev.evaluateStatement(R"(strtoline('C:\missing.txt', 'X', 1, 1))"), 0);
  EXPECT_FALSE(std::filesystem::exists(root_ + "/missing.txt"));
  EXPECT_TRUE(host.messages.empty());
}

// A FIFO or a device at a file's place is neither read nor written, and no function
// waits on it: a document cannot stall the player or make it read without end.
TEST_F(FileFunctions, DevicesAndPipesAreNoFiles) {
  // A named pipe would block a plain open for reading until a writer appears, and /dev/zero
  // reached through a link would never reach end of file.
  ASSERT_EQ(mkfifo((root_ + "/pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", root_ + "/zero");
  alarm(20);  // what waits for ever ends the test program instead
  for (const char* file : {R"(C:\pipe)", R"(C:\zero)"}) {
    const std::string f = std::string("'") + file + "'";
    EXPECT_EQ(ev.evaluateStatement("nol(" + f + ")"), 0) << file;
    EXPECT_EQ(text("strfromfile(" + f + ", 1, 1)"), "") << file;
    EXPECT_EQ(ev.evaluateStatement("strtoline(" + f + ", 'x', 1, 1)"), 0) << file;
    EXPECT_EQ(ev.evaluateStatement("strtofile(" + f + ", 'x', 0, 0)"), 0) << file;
    EXPECT_EQ(ev.evaluateStatement("strtofile(" + f + ", 'x', 1, 1)"), 0) << file;
  }
  alarm(0);
  // Two strtofile calls for each of the two paths give four messages; nol, strfromfile and
  // strtoline add none.
  EXPECT_EQ(host.messages.size(), 4u);  // "Couldn't create the file!" for each write
}

// The file strtoline writes first has a name nobody can guess: a link planted at
// "name.tmp" leads nowhere, and the rewritten file keeps its access mode.
TEST_F(FileFunctions, StrToLineWritesThroughAnUnguessableFile) {
  write("lines.txt", "a\r\nb");
  write("victim.txt", "keep");
  // Mode 0640 is set first so the test can check that the rewritten file keeps it.
  ASSERT_EQ(chmod((root_ + "/lines.txt").c_str(), 0640), 0);
  std::filesystem::create_symlink(root_ + "/victim.txt", root_ + "/lines.txt.tmp");
  EXPECT_EQ(ev.evaluateStatement(R"(strtoline('C:\lines.txt', 'X', 2, 1))"), 1);
  EXPECT_EQ(read("lines.txt"), "a\r\nX");
  EXPECT_EQ(read("victim.txt"), "keep");
  EXPECT_EQ(std::filesystem::status(root_ + "/lines.txt").permissions(), std::filesystem::perms(0640));
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(root_)) ++entries;
  // Three entries (lines.txt, victim.txt and the planted link) show that no temporary file is left
  // over.
  EXPECT_EQ(entries, 3u);
}

// Arguments are the first line and a count. A count of -1 reads to the end, a first line of 0 with
// -1 returns the whole file, and a count running past the end is cut short. Lines are joined by CR
// LF, and reading to the end keeps a final CR LF.
TEST_F(FileFunctions, StrFromFileReadsLines) {
  write("four.txt", "one\r\ntwo\r\nthree\r\nfour");
  write("trailing.txt", "a\r\nb\r\n");
  write("split.txt", std::string(65535, 'x') + "\r\ny\r\nz");
  const std::pair<const char*, const char*> cases[] = {
      {R"(strfromfile('C:\four.txt', 2, 2))", "two\r\nthree"},
      {R"(strfromfile('C:\four.txt', 1, 1))", "one"},
      {R"(strfromfile('C:\four.txt', 3, -1))", "three\r\nfour"},
      {R"(strfromfile('C:\four.txt', 0, -1))", "one\r\ntwo\r\nthree\r\nfour"},
      {R"(strfromfile('C:\four.txt', 4, 5))", "four"},
      {R"(strfromfile('C:\four.txt', 3, 9))", "three\r\nfour"},
      {R"(strfromfile('C:\four.txt', 0, 1))", ""},
      {R"(strfromfile('C:\four.txt', 9, 1))", ""},
      {R"(strfromfile('C:\four.txt', 2, 0))", ""},
      {R"(strfromfile('C:\trailing.txt', 2, 1))", "b"},
      {R"(strfromfile('C:\trailing.txt', 1, -1))", "a\r\nb\r\n"},
      {R"(strfromfile('C:\split.txt', 2, 1))", "y"},
      {R"(strfromfile('C:\missing.txt', 1, 1))", ""},
  };
  for (const auto& [expression, expected] : cases) {
    EXPECT_EQ(text(expression), expected) << expression;
    EXPECT_FALSE(ev.hasError()) << expression;
  }
}

}  // namespace
}  // namespace ksx
