// Gathering a conversation: from the hit's ids outwards, every document that holds one of the ids reached, answers
// it or begins with it (the index's link table, or three attribute indexes: one lookup per id), until no new id
// turns up; then the ids that no document holds are looked up as the hidden words of the ids named between the first
// and the last of a References field, and the walk goes on from what they found.
#include <algorithm>
#include <set>
#include <unordered_set>
#include <utility>

#include "conversation.h"
#include "conversation_parts.h"
#include "hit_merge.h"
#include "index/conversation_attributes.h"
#include "index/estraier_objects.h"
#include "index/link_table_of_index.h"
#include "library_memory.h"

namespace corvidex_search {
namespace {

// Ids a search: an expression of a few kilobytes, one jump in the index per id.
constexpr std::size_t kKeysPerSearch = 256;

std::string AttributeOf(const CEstraierApi& api, ESTDOC* document, const char* name) {
  const char* value = api.est_doc_attr(document, name);
  return value ? std::string(value) : std::string();
}

class CGatherer {
 public:
  CGatherer(const CEstraierApi& api, const DatabasePair& databases, std::size_t maxMessages)
      : m_api(api), m_databases(databases), m_maxMessages(maxMessages) {
    m_heldByRecent = IndexIdsHeldByRecent(api, databases);
  }

  // False on the library's error.
  bool Run(const SearchHit& hit, std::size_t& hitDocument) {
    ESTDB* db = m_databases.Of(hit.database);
    if (!db) return false;
    Add(hit.database, db, hit.id, nullptr);
    if (documents.empty()) return true;  // gone since it was found: a conversation of nothing
    hitDocument = 0;
    for (;;) {
      while (!m_frontier.empty() && !cut) {
        const std::vector<std::string> keys = std::exchange(m_frontier, {});
        if (m_databases.indexLinks && !LookUpInTable(keys)) return false;
        for (const char* attribute : kConversationIndexedAttributes) {
          if (!LookUp(attribute, keys)) return false;
        }
      }
      if (cut) break;
      // Ids that no document holds: a deleted message, one never received, a list's message not kept.
      std::vector<std::string> unheld;
      for (const std::string& key : m_keysQueued) {
        if (!m_held.count(key) && m_middleSearched.insert(key).second) unheld.push_back(key);
      }
      if (unheld.empty()) break;
      for (const std::string& key : unheld) {
        if (!LookUpMiddle(key)) return false;
      }
      if (m_frontier.empty()) break;
    }
    return true;
  }

  std::vector<LinkedDocument> documents;
  bool cut = false;

 private:
  struct Lane {
    HitDatabase database;
    ESTDB* db;
  };

  // The databases searched through the library; for attributes, the index only where no link table answers for it.
  std::vector<Lane> Lanes(bool forAttributes) const {
    std::vector<Lane> lanes;
    if (m_databases.index && !(forAttributes && m_databases.indexLinks)) {
      lanes.push_back({HitDatabase::kIndex, m_databases.index});
    }
    if (m_databases.recent) lanes.push_back({HitDatabase::kRecent, m_databases.recent});
    return lanes;
  }

  bool LookUp(const char* attribute, const std::vector<std::string>& keys) {
    if (Lanes(true).empty()) return true;
    for (std::size_t first = 0; first < keys.size(); first += kKeysPerSearch) {
      std::string expression = std::string(attribute) + " STROREQ ";
      for (std::size_t i = first; i < keys.size() && i < first + kKeysPerSearch; ++i) {
        if (i > first) expression.push_back(' ');
        expression += ConversationKeyValue(keys[i]);
      }
      for (const Lane& lane : Lanes(true)) {
        if (!Search(lane, expression, nullptr, nullptr)) return false;
      }
    }
    return true;
  }

  // The index's documents filed under the keys in its link table; each is checked against the value it was filed
  // under (a record may outlive its document's links, and two values may share a hash).
  bool LookUpInTable(const std::vector<std::string>& keys) {
    if (!m_databases.index) return true;
    std::vector<LinkRecord> found;
    for (const std::string& key : keys) {
      const std::string value = ConversationKeyValue(key);
      if (!m_databases.indexLinks->Find(value, found)) return false;
      for (const LinkRecord& record : found) {
        if (cut) return true;
        const Expected expected{LinkAttributeOf(record.kind), &value};
        Add(HitDatabase::kIndex, m_databases.index, static_cast<int>(record.document), nullptr, &expected);
      }
    }
    return true;
  }

  bool LookUpMiddle(const std::string& key) {
    const std::string word = ConversationMiddleWord(key);
    for (const Lane& lane : Lanes(false)) {
      if (!Search(lane, std::string(), word.c_str(), &key)) return false;
    }
    return true;
  }

  // One search of lane with an attribute expression or a phrase; every document found joins the conversation (one
  // found by the word of named only when it names it: the word may stand for another id too).
  bool Search(const Lane& lane, const std::string& expression, const char* phrase, const std::string* named) {
    CEstCondition condition(m_api, m_api.est_cond_new());
    if (!condition.Get()) return false;
    if (phrase) m_api.est_cond_set_phrase(condition.Get(), phrase);
    if (!expression.empty()) m_api.est_cond_add_attr(condition.Get(), expression.c_str());
    int count = 0;
    int* ids = m_api.est_db_search(lane.db, condition.Get(), &count, nullptr);
    CLibraryMemory owner(m_api, ids);
    if (!ids) return false;
    for (int i = 0; i < count && !cut; ++i) Add(lane.database, lane.db, ids[i], named);
    return true;
  }

  // An attribute that a document found in the link table must hold.
  struct Expected {
    const char* attribute;
    const std::string* value;
  };

  void Add(HitDatabase database, ESTDB* db, int id, const std::string* named, const Expected* expected = nullptr) {
    if (!m_seen.insert({database == HitDatabase::kRecent, id}).second) return;
    // The recent database's document of a URI stands for the index's.
    if (database == HitDatabase::kIndex && m_heldByRecent.count(id)) return;
    CEstDocument document(m_api, m_api.est_db_get_doc(db, id, ESTGDNOTEXT | ESTGDNOKWD));
    if (!document.Get()) return;  // removed since the search
    LinkedDocument linked;
    linked.hit.id = id;
    linked.hit.database = database;
    linked.hit.uri = AttributeOf(m_api, document.Get(), "@uri");
    if (linked.hit.uri.empty()) return;
    linked.named = SplitNamedKeys(AttributeOf(m_api, document.Get(), kConversationNamedAttribute));
    if ((named && std::find(linked.named.begin(), linked.named.end(), *named) == linked.named.end()) ||
        (expected && AttributeOf(m_api, document.Get(), expected->attribute) != *expected->value)) {
      m_seen.erase({database == HitDatabase::kRecent, id});  // another id's word or hash: it may join otherwise
      return;
    }
    if (documents.size() == m_maxMessages) {
      cut = true;
      return;
    }
    linked.hit.date = AttributeOf(m_api, document.Get(), "@cdate");
    linked.hit.from = AttributeOf(m_api, document.Get(), "@author");
    linked.hit.subject = AttributeOf(m_api, document.Get(), "@title");
    linked.hit.attachments = AttributeOf(m_api, document.Get(), "cvdx-attachments");
    linked.id = ConversationKeyOfValue(AttributeOf(m_api, document.Get(), kConversationIdAttribute));
    linked.parent = ConversationKeyOfValue(AttributeOf(m_api, document.Get(), kConversationParentAttribute));
    linked.linked = AttributeOf(m_api, document.Get(), kConversationVersionAttribute) == kConversationVersion;
    if (!linked.id.empty()) {
      m_held.insert(linked.id);
      Queue(linked.id);
    }
    for (const std::string& key : linked.named) Queue(key);
    documents.push_back(std::move(linked));
  }

  void Queue(const std::string& key) {
    if (m_keysQueued.insert(key).second) m_frontier.push_back(key);
  }

  const CEstraierApi& m_api;
  const DatabasePair& m_databases;
  std::size_t m_maxMessages;
  std::unordered_set<int> m_heldByRecent;
  std::set<std::pair<bool, int>> m_seen;  // (from the recent database, id)
  std::unordered_set<std::string> m_keysQueued;
  std::vector<std::string> m_frontier;
  std::unordered_set<std::string> m_held;  // keys that a document holds as its own id
  std::unordered_set<std::string> m_middleSearched;
};

}  // namespace

std::optional<Conversation> FindConversation(const CEstraierApi& api, const DatabasePair& databases,
                                             const SearchHit& hit, std::size_t maxMessages) {
  CGatherer gatherer(api, databases, maxMessages == 0 ? 1 : maxMessages);
  std::size_t hitDocument = 0;
  if (!gatherer.Run(hit, hitDocument)) return std::nullopt;
  if (gatherer.documents.empty()) return Conversation{};
  Conversation conversation = LayOutConversation(gatherer.documents, hitDocument);
  conversation.cut = gatherer.cut;
  for (const LinkedDocument& document : gatherer.documents) {
    if (!document.linked) conversation.madeWithoutLinks = true;
  }
  return conversation;
}

}  // namespace corvidex_search
