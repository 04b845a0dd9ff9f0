/*
 * Reads the box text with corvidex-search's query language, joins phrase and attribute expressions
 * into one meaning, and keeps a heading's order only while that meaning is unchanged.
 */
#include "finder_query.h"

namespace corvidex_finder {

HitOrder DefaultOrder(bool hasWords) { return hasWords ? HitOrder::kRelevance : HitOrder::kNewest; }

std::string OrderExpression(HitOrder order) {
  switch (order) {
    case HitOrder::kNewest:
      return "@cdate NUMD";
    case HitOrder::kOldest:
      return "@cdate NUMA";
    case HitOrder::kRelevance:
      break;
  }
  // Relevance gives an empty expression, which leaves the library to its own order.
  return {};
}

FinderQuery BuildFinderQuery(std::string_view boxText, const OrderChoice& choice,
                             const corvidex_search::QueryClock& clock) {
  corvidex_search::UnderstoodQuery understood = corvidex_search::UnderstandQuery(boxText, clock);
  FinderQuery result;
  result.query = std::move(understood.query);
  result.words = std::move(understood.wordsToMark);
  result.reading = std::move(understood.reading);
  result.notUnderstood = std::move(understood.notUnderstood);
  result.unavailable = std::move(understood.unavailable);
  result.meaning = result.query.phrase;
  // Phrase "invoice" with expressions A and B gives "invoice\nA\nB", so retyped blanks or words
  // that read the same compare equal.
  for (const std::string& expression : result.query.attributeExpressions) result.meaning += "\n" + expression;
  // A picked order counts only when set and picked for this exact meaning; otherwise hasWords
  // chooses the default.
  result.order =
      choice.order && choice.forMeaning == result.meaning ? *choice.order : DefaultOrder(understood.hasWords);
  result.orderExpression = OrderExpression(result.order);
  return result;
}

}  // namespace corvidex_finder
