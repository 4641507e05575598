#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "script/evaluator_test_host.h"
#include "script/expression_evaluator.h"

namespace ksx {
namespace {

using Mode = EvaluationMode;

struct NumericCase {
  const char* text;
  double value;
  int error = 0;  // error index, 0 for none
  Mode mode = Mode::Statement;
};

void ExpectCases(std::initializer_list<NumericCase> cases) {
  for (const NumericCase& c : cases) {
    ExpressionEvaluator ev(1);
    const double v = ev.evaluate(c.text, c.mode);
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(ev.errorIndex(), c.error) << c.text << " -> " << ev.errorMessage();
  }
}

TEST(NumericExpressions, OperatorsAndPrecedence) {
  ExpectCases({
      {"2+3*4", 14},
      {"(2+3)*4", 20},
      {"10-4-3", 3},
      {"8/4/2", 1},
      {"2*3^2", 18},
      {"7/2", 3.5},
      {"1+2<4", 1},          // additive binds tighter than comparison
      {"1<2&0", 0},          // comparison tighter than the bit level
      {"1|2&4", 0},          // one bit level, left to right: (1|2)&4
      {"6&3|8", 10},
      {"3=3&5", 1},          // (3=3)&5
      {"4&4<5", 0},          // 4&(4<5)
      {"1|2=2", 1},          // 1|(2=2)
      {"2>1|4", 5},          // (2>1)|4
      {"1&1+2", 1},          // 1&(1+2)
      {"5.9|0", 5},          // bit operands are truncated
      {"-1&255", 255},
      {"1<2<3", 1},          // comparisons chain on their 0/1 results
      {"3>2>1", 0},
      {"1 000", 1000},       // blanks never count
      {"1 2", 12},
      {"1e-2", 0.01},
      {"1.5e2", 150},
      {"5D3", 5000},
      {"2d-1", 0.2},
      {"TRUE+TRUE+FALSE", 2},
      {"true", 0},           // a variable: the constants are upper case only
  });
}

TEST(NumericExpressions, ComparisonOperators) {
  ExpectCases({
      {"1<2", 1},   {"2<1", 0},   {"2>1", 1},   {"1>2", 0},   {"2<=2", 1}, {"2=<1", 0},
      {"2>=3", 0},  {"3=>3", 1},  {"2<>2", 0},  {"2><3", 1},  {"2=2", 1},  {"2==2", 1},
      {"5<<3", 5},  // no such operator: the right operand is read and dropped
      {"3 = 3.00000000001", 1, 0, Mode::Condition},
      {"3 = 3.0001", 0, 0, Mode::Condition},
      {"3 <> 3.00000000001", 1, 0, Mode::Condition},
  });
}

TEST(NumericExpressions, MinusStartsNoNumber) {
  ExpectCases({
      {"-5", -5},
      {"2*-3", -3},   // (2 x 0) - 3
      {"-2^2", -4},
      {"2^-1", 0},    // 2^0 - 1
      {"--1", -1},    // 0 - 0 - 1
  });
}

TEST(NumericExpressions, PowersUseTheWholeExponent) {
  ExpectCases({
      {"2^3", 8},
      {"2^2.9", 4},
      {"2^0", 1},
      {"2^0.5", 1},
      {"0^0", 1},
      {"3^1", 3},
      {"(-2)^3", -8},
      {"(-2)^4", 16},
      {"0.5^3", 0.125},
      {"2^62", 4611686018427387904.0},
      {"1^1e300", 1},
      {"0.5^1e300", 0},
      {"2^3^2", 8, 12},  // a second '^' is left over
  });
  // Large whole exponents finish at once and overflow as the product would.
  ExpressionEvaluator ev(1);
  EXPECT_EQ(ev.evaluateStatement("2^1e18"), 1e301);
  EXPECT_EQ(ev.errorIndex(), 23);
  const double expected = std::pow(1.0000001, 100000000.0);
  EXPECT_NEAR(ev.evaluateStatement("1.0000001^100000000"), expected, expected * 1e-6);
}

TEST(NumericExpressions, DivisionByZeroAndOverflow) {
  ExpectCases({
      {"1/0", 0},
      {"0/0", 0},
      {"1e300*100", 1e301, 23},
      {"1e300*10/100", 1e299},  // only the result of the whole product counts
      {"1e999", 1e301, 23},
      {"(0-1e300)*100", -1e302},  // large negative results are not limited
      {"-1e300*100", -1e301, 23},   // 0 - (1e300 x 100)
  });
}

TEST(NumericExpressions, VariablesAssignmentsAndIndexes) {
  ExpressionEvaluator ev(1);
  EXPECT_EQ(ev.evaluateStatement("q"), 0);
  EXPECT_FALSE(ev.hasError());
  EXPECT_EQ(ev.variables().size(), 0u);  // reading creates nothing

  EXPECT_EQ(ev.evaluateStatement("q = 4"), 4);
  EXPECT_EQ(ev.variables().getNumber("q"), 4);
  EXPECT_EQ(ev.evaluateStatement("q = q * 2 + 1"), 9);
  EXPECT_EQ(ev.evaluateStatement("a = b = 3"), 3);  // assignments chain to the right
  EXPECT_EQ(ev.variables().getNumber("a"), 3);
  EXPECT_EQ(ev.variables().getNumber("b"), 3);

  // In a condition '=' compares and assigns nothing.
  EXPECT_EQ(ev.evaluateCondition("q = 9"), 1);
  EXPECT_EQ(ev.evaluateCondition("z = 5"), 0);
  EXPECT_EQ(ev.variables().find("z"), nullptr);

  EXPECT_EQ(ev.evaluateStatement("a[1] = 5"), 5);
  EXPECT_EQ(ev.evaluateStatement("a[1.9]"), 5);
  EXPECT_EQ(ev.evaluateStatement("i = 2"), 2);
  EXPECT_EQ(ev.evaluateStatement("a[i*2-3] + a[ 1 ]"), 10);
  EXPECT_EQ(ev.evaluateStatement("m[-i] = 7"), 7);
  EXPECT_NE(ev.variables().find("m[-2]"), nullptr);
  EXPECT_EQ(ev.evaluateStatement("my var = 6"), 6);  // blanks vanish inside names
  EXPECT_NE(ev.variables().find("myvar"), nullptr);
  EXPECT_EQ(ev.evaluateStatement("_x1 = 1"), 1);
  EXPECT_EQ(ev.evaluateStatement("\xe9t\xe9 = 2"), 2);  // non-ASCII bytes are letters

  const auto& r = ev.variables().records();
  ASSERT_GE(r.size(), 3u);
  EXPECT_EQ(r[0].name, "q");
  EXPECT_EQ(r[1].name, "b");  // created when its assignment finished, before a's
  EXPECT_EQ(r[2].name, "a");
}

TEST(NumericExpressions, ErrorTextsAndPlaces) {
  struct Case {
    const char* text;
    const char* errorText;
    const char* errorPlace;
    Mode mode = Mode::Statement;
  };
  const Case cases[] = {
      {"1 +", "Syntax Error ", "1 + ?????"},
      {"*2", "Syntax Error ", "* ?????"},
      {".5", "Syntax Error ", ". ?????"},
      {"(1+2", "Unmatched braces '()'  Expected ')'", "(1+2 ?????"},
      {"1+2)", "Unmatched braces '()'  : You have more ')' braces than '('", "1+2) ?????"},
      {"a[1", "Unmatched braces '()'  Expected ']'", "a[1 ?????"},
      {"(1)(2)", "Syntax Error - Operand missing ", "(1)( ?????"},
      {"2x", "Syntax Error - Operand missing ", "2x ?????"},
      {"a[1]b", "Syntax Error - Operand missing ", "a[1]b ?????"},
      {"2^3^2", "Syntax error ", "2^3^2"},
      {"x y(1)", "Syntax error ", "x y(1)"},
      {"1e300 * 100", "Overflow  ", "1e300 * 100 ?????"},
      {"s$", " Using String variable in the wrong place \nor as a part of non-string expression..", "s$ ?????"},
      {"s$ + 1", " String on wrong place \nor using string in non-string expression.", "s$ + ?????"},
      {"s$ < 'a'", " String on wrong place \nor using string in non-string expression.", "s$ < ?????"},
      {"pos('a')", " Wrong number of parameters.", "pos('a') ?????"},
      {"len('abc'", " Expecting )", "len('abc' ?????"},
      {"len('abc)", " Expecting '", "len('abc) ?????"},
      {"val('1'", " Expecting: ')'", "val('1' ?????"},
      // The first error wins; evaluation goes on to the end.
      {"(1+ * 2", "Syntax Error ", "(1+ * ?????"},
      // The compiler's example: a lower-case "for" is an assignment that fails.
      {"for i=1 To 5", "Syntax Error - Operand missing ", "for i=1 T ?????"},
  };
  for (const Case& c : cases) {
    ExpressionEvaluator ev(1);
    ev.evaluate(c.text, c.mode);
    EXPECT_EQ(ev.errorText(), c.errorText) << c.text;
    EXPECT_EQ(ev.errorPlace(), c.errorPlace) << c.text;
    EXPECT_EQ(ev.errorMessage(), std::string(c.errorText) + "\n" + c.errorPlace);
  }
}

TEST(NumericExpressions, EachEvaluationStartsWithoutError) {
  ExpressionEvaluator ev(1);
  ev.evaluateStatement("(1");
  EXPECT_TRUE(ev.hasError());
  EXPECT_EQ(ev.evaluateStatement("2"), 2);
  EXPECT_FALSE(ev.hasError());
  EXPECT_EQ(ev.errorText(), "");
  EXPECT_EQ(ev.errorPlace(), "");
}

TEST(NumericExpressions, ErrorsStillYieldAValue) {
  ExpectCases({
      {"1 +", 0, 1},       // 1 + (-1): a missing operand reads as -1
      {"(4", 4, 4},
      {"3)", 3, 4},
      {"", -1, 1},
      {"#", -1, 1},
  });
}

std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(NumericExpressions, NestingIsBoundedAndChainsAreFlat) {
  const int limit = ExpressionEvaluator::kMaxNesting;
  ExpressionEvaluator ev(1);
  // The whole text is one level; every bracket adds one.
  EXPECT_EQ(ev.evaluateStatement(Repeat("(", limit - 1) + "7" + Repeat(")", limit - 1)), 7);
  EXPECT_FALSE(ev.hasError());
  ev.evaluateStatement(Repeat("(", limit) + "7" + Repeat(")", limit));
  EXPECT_EQ(ev.errorText(), "Unmatched braces '()'  Expected ')'");

  const std::pair<std::string, int> deep[] = {
      {Repeat("(", 100000) + "1" + Repeat(")", 100000), 4},
      {Repeat("a=", 100000) + "1", 4},
      {Repeat("a[", 100000) + "1" + Repeat("]", 100000), 4},
      {"r$ = " + Repeat("s$[", 100000), 4},
      {Repeat("int(", 100000), 4},
      {Repeat("(a$='x'+b$[", 50000), 4},
      {Repeat("val(", 100000), 10},  // val takes a text, and val is no text function
  };
  for (const auto& [text, error] : deep) {
    ev.evaluateStatement(text);
    EXPECT_EQ(ev.errorIndex(), error) << text.substr(0, 12);
  }

  // Long chains of one level are loops, not recursion.
  EXPECT_EQ(ev.evaluateStatement(Repeat("1+", 300000) + "1"), 300001);
  EXPECT_EQ(ev.evaluateStatement(Repeat("2*", 1000) + "0"), 0);
  EXPECT_EQ(ev.evaluateCondition(Repeat("1=", 100000) + "1"), 1);
  EXPECT_FALSE(ev.hasError());

  // Numbers of any length.
  EXPECT_EQ(ev.evaluateStatement(Repeat("9", 5000)), 1e301);
  EXPECT_EQ(ev.errorIndex(), 23);
  EXPECT_EQ(ev.evaluateStatement("0." + Repeat("0", 5000) + "1"), 0);
}

TEST(NumericExpressions, CheckingReportsTheBoxTextAndChangesNothing) {
  EXPECT_EQ(CheckExpression("x = 1", Mode::Statement), std::nullopt);
  EXPECT_EQ(CheckExpression("x = (1", Mode::Statement), "Unmatched braces '()'  Expected ')'\nx = (1 ?????");
  EXPECT_EQ(CheckExpression("a = 1", Mode::Condition), std::nullopt);
  EXPECT_EQ(CheckExpression("a$ = 'x", Mode::Condition),
            " Missing ' on the end of constant string.\na$ = 'x ?????");

  ExpressionEvaluator ev(1);
  EXPECT_EQ(ev.check("n = 2", Mode::Statement), std::nullopt);
  EXPECT_EQ(ev.check("n = ", Mode::Statement), "Syntax Error \nn = ?????");
}

TEST(NumericExpressions, NumberFormatting) {
  EXPECT_EQ(ExpressionEvaluator::formatNumber(3), "3");
  EXPECT_EQ(ExpressionEvaluator::formatNumber(2.5), "2.5");
  EXPECT_EQ(ExpressionEvaluator::formatNumber(-1.0 / 3), "-0.333333333333");
}

}  // namespace
}  // namespace ksx

namespace ksx {
namespace {

TEST(NumericExpressions, TextsReadOnceEvaluateAsNew) {
  ExpressionEvaluator ev(1);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(ev.evaluateStatement("x = x + 1"), i);
  // The error of a text is raised on every evaluation, not only the first.
  for (int i = 0; i < 2; ++i) {
    ev.evaluateStatement("(1");
    EXPECT_EQ(ev.errorIndex(), 4);
    ev.evaluateStatement("1");
    EXPECT_FALSE(ev.hasError());
  }
  // The same text in the other mode is another expression.
  EXPECT_EQ(ev.evaluateStatement("a = 5"), 5);
  EXPECT_EQ(ev.evaluateCondition("a = 5"), 1);
  EXPECT_EQ(ev.evaluateCondition("a = 6"), 0);
  EXPECT_EQ(ev.variables().getNumber("a"), 5);

  const ExpressionEvaluator::Prepared step = ev.prepare("n = n + i", EvaluationMode::Statement);
  ASSERT_TRUE(step.valid());
  for (int i = 1; i <= 4; ++i) {
    ev.variables().setNumber("i", i);
    ev.evaluate(step);
  }
  EXPECT_EQ(ev.variables().getNumber("n"), 10);
  // A store put in place of the old one is read afresh, not through old positions.
  VariableStore fresh;
  fresh.setNumber("other", 1);
  fresh.setNumber("i", 100);
  ev.variables() = fresh;
  EXPECT_EQ(ev.evaluate(step), 100);
  EXPECT_EQ(ev.variables().records().size(), 3u);
  EXPECT_EQ(ev.variables().records()[2].name, "n");
  EXPECT_EQ(ev.evaluate(ExpressionEvaluator::Prepared()), 0);
}

// Elements are found by their array and index; whoever created them, by name or by
// expression, and whichever store is in place, an expression reads the same records.
TEST(NumericExpressions, ArrayElementsThroughPreparedExpressions) {
  ExpressionEvaluator ev(1);
  const ExpressionEvaluator::Prepared fill = ev.prepare("a[i] = i * 10", EvaluationMode::Statement);
  const ExpressionEvaluator::Prepared sum = ev.prepare("t = t + a[i]", EvaluationMode::Statement);
  const ExpressionEvaluator::Prepared copy = ev.prepare("s$[i] = w$[i]", EvaluationMode::Statement);
  EXPECT_EQ(ev.evaluate(sum), 0);  // no array yet
  EXPECT_EQ(ev.variables().size(), 1u);
  for (int i : {-1, 0, 1, 2, 500}) {
    ev.variables().setNumber("i", i);
    ev.evaluate(fill);
  }
  ev.variables().setNumber("a[3]", 4);  // made by name, read by index
  ev.variables().setText("w$[3]", "three");
  int64_t total = 0;
  for (int i : {-1, 0, 1, 2, 3, 4, 500}) {
    ev.variables().setNumber("i", i);
    total += i == 3 ? 4 : i == 4 ? 0 : i * 10;
    EXPECT_EQ(ev.evaluate(sum), double(total)) << i;
    ev.evaluate(copy);
  }
  EXPECT_EQ(ev.variables().getNumber("a[500]"), 5000);
  EXPECT_EQ(ev.variables().getText("s$[3]"), "three");
  EXPECT_EQ(ev.variables().find("s$[4]")->number, kNoNumber);

  // The index is worked out before the value.
  EXPECT_EQ(ev.evaluateStatement("b[j = j + 1] = j * 7"), 7);
  EXPECT_EQ(ev.variables().getNumber("b[1]"), 7);
  EXPECT_EQ(ev.variables().find("b[0]"), nullptr);

  // A store put in place of the old one: its own elements, none of the old ones.
  VariableStore fresh;
  fresh.setNumber("a[7]", 70);
  ev.variables() = fresh;
  ev.variables().setNumber("i", 7);
  EXPECT_EQ(ev.evaluate(sum), 70);
  ev.variables().setNumber("i", 500);
  EXPECT_EQ(ev.evaluate(sum), 70);
  EXPECT_EQ(ev.evaluate(fill), 5000);
  EXPECT_EQ(ev.variables().records().back().name, "a[500]");
}

// Plain arithmetic runs as a flat program; a text operand in front makes the same
// expression walk its tree. Both must leave the same value, error and variables.
TEST(NumericExpressions, FlatProgramsComputeWhatTheTreeWalkComputes) {
  const char* texts[] = {
      "x = x + (i * 3 - 1) / 2",
      "a = b = i * 2",
      "m[i] = m[i - 1] + i",
      "m[m[i]] = 7 * i",
      "q[j = j + 1] = j * 7",
      "big * 100 + big * 1000",
      "(big * 100) * 1 - 5",
      "y = big * 100",
      "n = 1/0 + 7 & 3 | 8",
      "1 < 2 < 3 = 1 <> 0",
      "i << 2",
      "-big * 100",
      "k = 2 * k + 1 - missing",  // the right operand of '*' and '-' is read by the operator's step
      "big * big",
  };
  const std::string walked = "val('0') + ";
  auto run = [&](const std::string& text, EvaluationMode mode) {
    ExpressionEvaluator ev(1);
    ev.variables().setNumber("big", 1e300);
    ev.variables().setNumber("i", 3);
    ev.variables().setNumber("m[2]", 4);
    std::string trace;
    for (int pass = 0; pass < 3; ++pass) {  // later passes find what earlier ones made
      const double value = ev.evaluate(text, mode);
      std::string place = ev.errorPlace();
      if (place.starts_with(walked)) place.erase(0, walked.size());
      trace += ExpressionEvaluator::formatNumber(value) + " " + std::to_string(ev.errorIndex()) + " " + place + ";";
    }
    for (const Variable& v : ev.variables().records())
      trace += v.name + "=" + ExpressionEvaluator::formatNumber(v.number) + ",";
    return trace;
  };
  for (const char* text : texts) {
    for (EvaluationMode mode : {EvaluationMode::Statement, EvaluationMode::Condition}) {
      EXPECT_EQ(run(text, mode), run(walked + text, mode)) << text;
    }
  }
}

TEST(NumericExpressions, ErrorsFromValuesAndFromTheTextKeepTheirOrder) {
  ExpressionEvaluator ev(1);
  ev.variables().setNumber("big", 1e300);
  const std::pair<const char*, int> cases[] = {
      {"big*100 + (1", 23},  // the overflow comes first
      {"(1 + big*100", 23},
      {"(1)x + big*100", 5},  // the text error comes first
      {"2x + big*100", 5},
      {"big*100 + 2x", 23},
      {"big*10*10", 23},
      {"(big*100)*1", 23},
  };
  for (const auto& [text, error] : cases) {
    ev.evaluateStatement(text);
    EXPECT_EQ(ev.errorIndex(), error) << text;
  }
  ev.evaluateStatement("(big*100)*1");
  EXPECT_EQ(ev.errorPlace(), "(big*100) ?????");  // where the inner product ended

  TestHost host;
  ev.setOwner(&host);
  ev.evaluateStatement("r$ = strofchar('ab', 100000000) + 'open");
  EXPECT_EQ(ev.errorText(), " Text too long.");
  ev.evaluateStatement("r$ = 'a' + x + strofchar('ab', 100000000)");
  EXPECT_EQ(ev.errorText().substr(0, 30), " Error:You are trying to mix s");
}

}  // namespace
}  // namespace ksx
