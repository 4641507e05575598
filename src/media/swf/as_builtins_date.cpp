// Date: milliseconds since 1970 UTC, read and set in local or universal time.
#include <cmath>
#include <ctime>

#include "base/numbers.h"
#include "media/swf/as_vm.h"

namespace ksx::swf {
namespace {

// Calendar fields of one instant, stored as doubles. Month counts from 0 and weekday from 0 on
// Sunday, as in std::tm. ms is the part of a second below the whole seconds.
struct Parts {
  double year, month, day, hours, minutes, seconds, ms, weekday;
};

// Times further than this from 1970 are not dates.
constexpr double kMaxTimeMs = 8.64e15;

Parts Split(double t, bool utc) {
  // Times beyond the range give NaN in every field. NaN fails every comparison, which is why the
  // test is negated, so it gives NaN fields too.
  if (!(std::fabs(t) <= kMaxTimeMs)) return {NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN};
  // Flooring rather than truncating keeps ms in 0..999 for times before 1970: t = -1500 gives secs
  // = -2 and ms = -1500 + 2000 = 500.
  const double secs = std::floor(t / 1000);
  const std::time_t tt = std::time_t(secs);
  std::tm tm{};
  if (utc) gmtime_r(&tt, &tm);
  else localtime_r(&tt, &tm);
  // tm_year counts from 1900, so 1900 is added back to give the full year.
  return {double(tm.tm_year + 1900), double(tm.tm_mon), double(tm.tm_mday), double(tm.tm_hour), double(tm.tm_min),
          double(tm.tm_sec), t - secs * 1000, double(tm.tm_wday)};
}

// Inverse of Split. Fields out of their usual range are left to mktime or timegm to normalise, so
// month 12 of 2000 becomes January 2001. Weekday is ignored.
double Join(const Parts& p, bool utc) {
  for (double field : {p.year, p.month, p.day, p.hours, p.minutes, p.seconds, p.ms})
    if (!std::isfinite(field)) return NAN;
  // Keeps the year small enough for the int fields of std::tm; the range test at the end still
  // decides whether the result is a date.
  if (std::fabs(p.year) > 300000) return NAN;
  std::tm tm{};
  tm.tm_year = SaturateTo<int>(p.year - 1900);
  tm.tm_mon = SaturateTo<int>(p.month);
  tm.tm_mday = SaturateTo<int>(p.day);
  tm.tm_hour = SaturateTo<int>(p.hours);
  tm.tm_min = SaturateTo<int>(p.minutes);
  tm.tm_sec = SaturateTo<int>(p.seconds);
  // -1 lets mktime decide whether daylight saving applies to the given local time.
  tm.tm_isdst = -1;
  const std::time_t tt = utc ? timegm(&tm) : mktime(&tm);
  const double t = double(tt) * 1000 + p.ms;
  // Results past the date range become NaN, matching what Split accepts.
  return std::fabs(t) <= kMaxTimeMs ? t : NAN;
}

// Returns a reference to the time slot of a Date object, or to a shared NaN placeholder for
// anything else. SetTime and Set check the class themselves before writing, so their writes never
// land in the placeholder.
double& Time(Object* self) {
  static double none = NAN;
  // Re-assigned on each call, so a caller always reads NaN here.
  if (!self || self->cls != ObjectClass::Date) return none = NAN;
  return self->primitive.number;
}

// Zero arguments take the stage's wall clock. One argument is taken as milliseconds since 1970.
// Two or more are local calendar fields, year and month first.
Value DateConstructor(Vm& vm, Object* self, std::span<const Value> args) {
  double t;
  if (args.empty()) {
    t = vm.stage().wallClockMs();
  } else if (args.size() == 1) {
    t = vm.toNumber(args[0]);
  } else {
    // Day defaults to 1 and the time fields to 0, and arguments past the seventh are ignored.
    // Example: Date(2000, 5) is local midnight on the first of June 2000, since month counts from
    // 0.
    Parts p{vm.toNumber(args[0]), vm.toNumber(args[1]), 1, 0, 0, 0, 0, 0};
    double* fields[] = {&p.day, &p.hours, &p.minutes, &p.seconds, &p.ms};
    for (size_t i = 2; i < args.size() && i < 7; ++i) *fields[i - 2] = vm.toNumber(args[i]);
    // Two-digit years mean the 1900s: 99 becomes 1999, while 100 and above, and negative years,
    // stay as given.
    if (p.year >= 0 && p.year < 100) p.year += 1900;
    t = Join(p, false);
  }
  // Unless self is an object whose prototype is Date's, as when Date is called as a plain
  // function, the result is the millisecond number as text instead of a Date object.
  if (!self || self->proto != vm.dateProto_) return Value::Text(NumberToText(t));
  self->cls = ObjectClass::Date;
  self->primitive = Value(t);
  return Value(self);
}

// Reads one field, in local time or UTC, through a member pointer so one template serves every
// getter. An invalid date gives NaN.
template <double Parts::*Field, bool Utc>
Value Get(Vm&, Object* self, std::span<const Value>) {
  const double t = Time(self);
  if (std::isnan(t)) return Value(NAN);
  return Value(Split(t, Utc).*Field);
}

// Replaces one field and rebuilds the time, so setMonth(13) rolls over into the next year. Only
// the first argument is used, and an invalid date is first treated as time 0.
template <double Parts::*Field, bool Utc>
Value Set(Vm& vm, Object* self, std::span<const Value> args) {
  double& t = Time(self);
  if (!self || self->cls != ObjectClass::Date) return Value(NAN);
  Parts p = Split(std::isnan(t) ? 0 : t, Utc);
  p.*Field = vm.toNumber(Arg(args, 0));
  // The result is stored even when NaN, which leaves the date invalid.
  t = Join(p, Utc);
  return Value(t);
}

Value GetTime(Vm&, Object* self, std::span<const Value>) { return Value(Time(self)); }

Value SetTime(Vm& vm, Object* self, std::span<const Value> args) {
  if (!self || self->cls != ObjectClass::Date) return Value(NAN);
  return Value(Time(self) = vm.toNumber(Arg(args, 0)));
}

// Local year less 1900, so 2005 gives 105.
Value GetYear(Vm&, Object* self, std::span<const Value>) {
  const double t = Time(self);
  return Value(std::isnan(t) ? NAN : Split(t, false).year - 1900);
}

Value TimezoneOffset(Vm&, Object* self, std::span<const Value>) {
  const double t = Time(self);
  if (std::isnan(t)) return Value(NAN);
  Parts local = Split(t, false);
  // Local fields reread as UTC differ from t by the zone's offset. In a zone two hours east, Join
  // gives t + 7200000, so the result is -120 minutes.
  return Value((t - Join(local, true)) / 60000);
}

Value DateText(Vm&, Object* self, std::span<const Value>) {
  const double t = Time(self);
  if (std::isnan(t)) return Value::Text("Invalid Date");
  const std::time_t tt = std::time_t(std::floor(t / 1000));
  std::tm tm{};
  localtime_r(&tt, &tm);
  char buf[64];
  // Formats local time; %z gives the offset as a sign and four digits after "GMT".
  std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S GMT%z %Y", &tm);
  return Value::Text(buf);
}

}  // namespace

void InstallDateBuiltins(Vm& vm) {
  // Date's prototype is a plain object. The constructor recognises new instances by this prototype
  // and then marks them with the Date class.
  vm.dateProto_ = vm.newObject(ObjectClass::Plain, vm.objectPrototype());
  vm.defineValue(vm.global(), "Date", Value(vm.makeFunction(DateConstructor, vm.dateProto_)));
  Object* p = vm.dateProto_;
  vm.defineNatives(p, {{"getTime", GetTime}, {"valueOf", GetTime}, {"setTime", SetTime}, {"getYear", GetYear},
                       {"getTimezoneOffset", TimezoneOffset}, {"toString", DateText},
                       {"getFullYear", Get<&Parts::year, false>}, {"getMonth", Get<&Parts::month, false>},
                       {"getDate", Get<&Parts::day, false>}, {"getDay", Get<&Parts::weekday, false>},
                       {"getHours", Get<&Parts::hours, false>}, {"getMinutes", Get<&Parts::minutes, false>},
                       {"getSeconds", Get<&Parts::seconds, false>}, {"getMilliseconds", Get<&Parts::ms, false>},
                       {"getUTCFullYear", Get<&Parts::year, true>}, {"getUTCMonth", Get<&Parts::month, true>},
                       {"getUTCDate", Get<&Parts::day, true>}, {"getUTCDay", Get<&Parts::weekday, true>},
                       {"getUTCHours", Get<&Parts::hours, true>}, {"getUTCMinutes", Get<&Parts::minutes, true>},
                       {"getUTCSeconds", Get<&Parts::seconds, true>}, {"getUTCMilliseconds", Get<&Parts::ms, true>},
                       {"setFullYear", Set<&Parts::year, false>}, {"setMonth", Set<&Parts::month, false>},
                       {"setDate", Set<&Parts::day, false>}, {"setHours", Set<&Parts::hours, false>},
                       {"setMinutes", Set<&Parts::minutes, false>}, {"setSeconds", Set<&Parts::seconds, false>},
                       {"setMilliseconds", Set<&Parts::ms, false>}, {"setUTCFullYear", Set<&Parts::year, true>},
                       {"setUTCMonth", Set<&Parts::month, true>}, {"setUTCDate", Set<&Parts::day, true>},
                       {"setUTCHours", Set<&Parts::hours, true>}, {"setUTCMinutes", Set<&Parts::minutes, true>},
                       {"setUTCSeconds", Set<&Parts::seconds, true>}});
}

}  // namespace ksx::swf
