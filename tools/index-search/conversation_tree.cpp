// Laying a conversation out as a reply tree: a message's parent is the id it answers; an id that no document holds
// stands as a placeholder whose parent is the id before it in the References that name it.
#include <algorithm>
#include <climits>
#include <unordered_map>

#include "conversation_parts.h"
#include "date_instant.h"

namespace corvidex_search {
namespace {

struct Node {
  std::vector<std::size_t> documents;  // none for a placeholder
  std::string id;
  std::string parentId;  // the id of its parent, as its documents or the References around it name it
  int parent = -1;
  long long oldest = LLONG_MAX;  // its own date, then the oldest of its subtree: siblings are put in this order
  std::vector<int> children{};
};

Node NodeOf(std::string id, std::string parentId) {
  Node node;
  node.id = std::move(id);
  node.parentId = std::move(parentId);
  return node;
}

class CTreeBuilder {
 public:
  explicit CTreeBuilder(const std::vector<LinkedDocument>& documents) : m_documents(documents) {}

  Conversation Build(std::size_t hitDocument) {
    MakeMessageNodes();
    MakePlaceholders();
    LinkParents();
    CutLoops();
    for (std::size_t n = 0; n < m_nodes.size(); ++n) {
      if (m_nodes[n].parent >= 0) m_nodes[static_cast<std::size_t>(m_nodes[n].parent)].children.push_back(int(n));
    }
    std::vector<int> roots;
    for (std::size_t n = 0; n < m_nodes.size(); ++n) {
      if (m_nodes[n].parent < 0) roots.push_back(static_cast<int>(n));
    }
    SpreadOldest(roots);
    Conversation conversation;
    const int hitNode = m_nodeOfDocument[hitDocument];
    std::vector<std::pair<int, int>> stack;  // (node, line of its parent), in reverse order of the lines
    Sort(roots);
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, -1});
    while (!stack.empty()) {
      const auto [n, parentLine] = stack.back();
      stack.pop_back();
      Node& node = m_nodes[static_cast<std::size_t>(n)];
      ConversationLine line;
      line.id = node.id;
      line.parent = parentLine;
      line.depth = parentLine < 0 ? 0 : conversation.lines[static_cast<std::size_t>(parentLine)].depth + 1;
      for (const std::size_t d : node.documents) line.copies.push_back(m_documents[d].hit);
      if (n == hitNode) conversation.hitLine = static_cast<int>(conversation.lines.size());
      conversation.lines.push_back(std::move(line));
      const int thisLine = static_cast<int>(conversation.lines.size()) - 1;
      Sort(node.children);
      for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back({*it, thisLine});
    }
    return conversation;
  }

 private:
  int NodeOfId(const std::string& id) const {
    const auto found = m_byId.find(id);
    return found == m_byId.end() ? -1 : found->second;
  }

  void MakeMessageNodes() {
    m_nodeOfDocument.resize(m_documents.size());
    for (std::size_t d = 0; d < m_documents.size(); ++d) {
      const LinkedDocument& document = m_documents[d];
      int n = document.id.empty() ? -1 : NodeOfId(document.id);
      if (n < 0) {
        n = static_cast<int>(m_nodes.size());
        m_nodes.push_back(NodeOf(document.id, document.parent));
        if (!document.id.empty()) m_byId[document.id] = n;
      }
      Node& node = m_nodes[static_cast<std::size_t>(n)];
      node.documents.push_back(d);
      if (node.parentId.empty()) node.parentId = document.parent;
      node.oldest = std::min(node.oldest, DateInstant(document.hit.date).value_or(LLONG_MAX));
      m_nodeOfDocument[d] = n;
    }
    for (Node& node : m_nodes) {
      std::sort(node.documents.begin(), node.documents.end(),
                [&](std::size_t a, std::size_t b) { return m_documents[a].hit.uri < m_documents[b].hit.uri; });
    }
    // The id before each id in the References that name it, for the parents of placeholders.
    for (const LinkedDocument& document : m_documents) {
      for (std::size_t i = 1; i < document.named.size(); ++i)
        m_before.emplace(document.named[i], document.named[i - 1]);
    }
  }

  // A placeholder for every id that a line names as its parent and no document holds, and for the ids before those.
  void MakePlaceholders() {
    for (std::size_t n = 0; n < m_nodes.size(); ++n) {
      std::string parentId = m_nodes[n].parentId;
      while (!parentId.empty() && NodeOfId(parentId) < 0) {
        m_byId[parentId] = static_cast<int>(m_nodes.size());
        const auto before = m_before.find(parentId);
        std::string next = before == m_before.end() ? std::string() : before->second;
        m_nodes.push_back(NodeOf(parentId, next));
        parentId = std::move(next);
      }
    }
  }

  void LinkParents() {
    for (Node& node : m_nodes) {
      if (!node.parentId.empty() && node.parentId != node.id) node.parent = NodeOfId(node.parentId);
    }
  }

  // Two messages that name each other (or a longer ring) would have no root: the ring is opened above its oldest
  // message, which becomes a root.
  void CutLoops() {
    std::vector<int> state(m_nodes.size(), 0);  // 0 unseen, 1 on the path being walked, 2 done
    for (std::size_t start = 0; start < m_nodes.size(); ++start) {
      std::vector<int> path;
      int n = static_cast<int>(start);
      while (n >= 0 && state[static_cast<std::size_t>(n)] == 0) {
        state[static_cast<std::size_t>(n)] = 1;
        path.push_back(n);
        n = m_nodes[static_cast<std::size_t>(n)].parent;
      }
      if (n >= 0 && state[static_cast<std::size_t>(n)] == 1) {
        const auto ring = std::find(path.begin(), path.end(), n);
        const int oldest = *std::min_element(ring, path.end(), [&](int a, int b) { return Earlier(a, b); });
        m_nodes[static_cast<std::size_t>(oldest)].parent = -1;
      }
      for (const int walked : path) state[static_cast<std::size_t>(walked)] = 2;
    }
  }

  // A message before a placeholder, then by date, then in the order found.
  bool Earlier(int a, int b) const {
    const Node& x = m_nodes[static_cast<std::size_t>(a)];
    const Node& y = m_nodes[static_cast<std::size_t>(b)];
    if (x.documents.empty() != y.documents.empty()) return !x.documents.empty();
    if (x.oldest != y.oldest) return x.oldest < y.oldest;
    return a < b;
  }

  // Each node's oldest date becomes the oldest of its subtree (without recursion: a chain of answers may be long).
  void SpreadOldest(const std::vector<int>& roots) {
    std::vector<int> order(roots);
    for (std::size_t i = 0; i < order.size(); ++i) {
      for (const int child : m_nodes[static_cast<std::size_t>(order[i])].children) order.push_back(child);
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      const Node& node = m_nodes[static_cast<std::size_t>(*it)];
      if (node.parent >= 0) {
        long long& above = m_nodes[static_cast<std::size_t>(node.parent)].oldest;
        above = std::min(above, node.oldest);
      }
    }
  }

  void Sort(std::vector<int>& nodes) const {
    std::sort(nodes.begin(), nodes.end(), [&](int a, int b) {
      const long long x = m_nodes[static_cast<std::size_t>(a)].oldest;
      const long long y = m_nodes[static_cast<std::size_t>(b)].oldest;
      return x != y ? x < y : a < b;
    });
  }

  const std::vector<LinkedDocument>& m_documents;
  std::vector<Node> m_nodes;
  std::vector<int> m_nodeOfDocument;
  std::unordered_map<std::string, int> m_byId;
  std::unordered_map<std::string, std::string> m_before;
};

}  // namespace

Conversation LayOutConversation(const std::vector<LinkedDocument>& documents, std::size_t hitDocument) {
  return CTreeBuilder(documents).Build(hitDocument);
}

}  // namespace corvidex_search
