/*
 * Renders the feature registry from Features() in two forms: one JSON object per line, and a
 * Markdown table with one row per group. kGroups fixes each group's JSON key, its table title and
 * the row order of the table. The JSON lines keep the registry's own order.
 */
#include "cli/project/support_table.h"

#include <string_view>

#include "cli/project/project_json.h"
#include "script/support.h"

namespace ksx {
namespace {

struct Group {
  FeatureGroup group;
  std::string_view key;    // in the JSON lines
  std::string_view title;  // in the table
};

// GroupOf searches this table. A group missing from it falls back to the first entry and is keyed
// as "kind".
constexpr Group kGroups[] = {
    {FeatureGroup::ObjectKind, "kind", "Object kinds"},
    {FeatureGroup::Command, "command", "Script commands"},
    {FeatureGroup::Function, "function", "Expression functions"},
    {FeatureGroup::Transition, "transition", "Page transitions"},
};

const Group& GroupOf(FeatureGroup group) {
  for (const Group& g : kGroups)
    if (g.group == group) return g;
  return kGroups[0];
}

// Transitions have no names of their own in documents: their number leads.
std::string Shown(const Feature& f) {
  // A transition reads as its number, a space and its name. Other features show the name alone.
  return f.group == FeatureGroup::Transition ? std::to_string(f.number) + " " + std::string(f.name)
                                             : std::string(f.name);
}

}  // namespace

std::string SupportJsonLines() {
  std::string out;
  for (const Feature& f : Features()) {
    Json line = {{"group", GroupOf(f.group).key}};
    // Functions are known by name only, so their lines carry no number field.
    if (f.group != FeatureGroup::Function) line["number"] = f.number;
    line["name"] = std::string(f.name);
    line["supported"] = f.supported;
    out += line.dump() + "\n";
  }
  return out;
}

std::string SupportMarkdown() {
  std::string out = "| | Works today | Not yet (traced as `unsupported`) |\n|---|---|---|\n";
  for (const Group& g : kGroups) {
    std::string works, missing;
    int total = 0, supported = 0;
    // Features() is walked once per group, keeping the registry's order within each list.
    for (const Feature& f : Features()) {
      if (f.group != g.group) continue;
      std::string& list = f.supported ? works : missing;
      list += (list.empty() ? "" : ", ") + Shown(f);
      ++total;
      supported += f.supported;
    }
    // The heading shows supported over total, for example "(3 of 5)". An empty list is written as
    // "none".
    out += "| " + std::string(g.title) + " (" + std::to_string(supported) + " of " + std::to_string(total) + ") | " +
           (works.empty() ? "none" : works) + " | " + (missing.empty() ? "none" : missing) + " |\n";
  }
  return out;
}

}  // namespace ksx
