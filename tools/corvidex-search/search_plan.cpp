/*
 * Turns parsed arguments into a SearchPlan. PlanSearch joins the words, reads them with
 * UnderstandQuery at the clock's time, and adds the --attr expressions after the query's own. It
 * also sets the hit limit and order, and records any regular-expression request and an empty
 * search as text. ReadingNote and FormatQueryJson then report that plan on the error stream and as
 * the first --json line.
 */
#include "search_plan.h"

#include <string_view>
#include <vector>

#include "attribute_expression.h"
#include "json_string.h"

namespace corvidex_search {

namespace {

void AppendMember(std::string& json, std::string_view name, std::string_view value) {
  // A size above 1 means something follows the opening "{", so only the first member is written
  // without a comma.
  json += json.size() > 1 ? ",\"" : "\"";
  json += name;
  json += "\":";
  AppendJsonString(json, value);
}

void AppendList(std::string& json, std::string_view name, const std::vector<std::string>& values) {
  // The comma is always written, so a list must follow at least one member.
  json += ",\"";
  json += name;
  json += "\":[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) json += ',';
    AppendJsonString(json, values[i]);
  }
  json += ']';
}

std::string Joined(const std::vector<std::string>& pieces) {
  std::string joined;
  for (const std::string& piece : pieces) joined += (joined.empty() ? "" : ", ") + piece;
  return joined;
}

// What the query asks for that needs a regular expression, told the user's way; empty when nothing does.
std::string RegularExpressionsAskedFor(const SearchArguments& arguments, const UnderstoodQuery& understood) {
  std::string asked;
  for (const std::string& pieces : understood.unavailable) {
    asked += (asked.empty() ? "" : "; ") + std::string("the wildcard [RX] (\"") + pieces + "\")";
  }
  for (const std::string& expression : arguments.attributeExpressions) {
    const AttributeExpressionParts parts = SplitAttributeExpression(expression);
    // Only STRRX forms count here, for example "!ISTRRX" or "istrrx"; an empty operator does not.
    if (!IsRegularExpressionOperator(parts.op)) continue;
    asked += (asked.empty() ? "" : "; ") + std::string("the operator ") + std::string(parts.op) + " (--attr \"" +
             expression + "\")";
  }
  // An empty result leaves plan.unavailable empty, which means no regular expression was asked
  // for.
  if (asked.empty()) return {};
  return asked +
         ": regular expressions are not available (the estraier.dll of the package is built without them, and "
         "would match nothing); search for words, or use STRINC, STRBW or STREW";
}

}  // namespace

SearchPlan PlanSearch(const SearchArguments& arguments, const QueryClock& clock) {
  SearchPlan plan;
  plan.queryText = arguments.QueryText();
  plan.understood = UnderstandQuery(plan.queryText, clock);
  plan.query = plan.understood.query;
  plan.query.attributeExpressions.insert(plan.query.attributeExpressions.end(), arguments.attributeExpressions.begin(),
                                         arguments.attributeExpressions.end());
  // maxHits already includes any raise from --open or --thread made in ParseSearchArguments.
  plan.query.maxHits = arguments.maxHits;
  // When words are wanted, order stays empty and the library ranks the hits by relevance.
  if (!plan.understood.hasWords) plan.order = kNewestFirst;
  plan.unavailable = RegularExpressionsAskedFor(arguments, plan.understood);
  // This test uses the combined attribute list, so a query made only of --attr expressions is not
  // a problem.
  if (plan.query.phrase.empty() && plan.query.attributeExpressions.empty()) {
    plan.problem = "nothing to search for: \"" + plan.queryText + "\" holds no word and no filter";
    if (!plan.understood.notUnderstood.empty())
      plan.problem += " (ignored: " + Joined(plan.understood.notUnderstood) + ")";
  }
  return plan;
}

std::string ReadingNote(const SearchPlan& plan) {
  if (plan.understood.notUnderstood.empty()) return {};
  return "read as: " + plan.understood.reading +
         " (not understood, ignored or searched as words: " + Joined(plan.understood.notUnderstood) + ")";
}

std::string FormatQueryJson(const SearchPlan& plan) {
  std::string json = "{";
  AppendMember(json, "query", plan.queryText);
  AppendMember(json, "reading", plan.understood.reading);
  AppendMember(json, "phrase", plan.query.phrase);
  AppendList(json, "attributes", plan.query.attributeExpressions);
  // The order is written as an empty string when the library's relevance order is used.
  AppendMember(json, "order", plan.order);
  AppendList(json, "notUnderstood", plan.understood.notUnderstood);
  json += "}\n";
  return json;
}

}  // namespace corvidex_search
