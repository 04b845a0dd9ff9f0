// The links of a message as mail programs write them: one table of the three fields' values and the links read from
// them, and the bounds on what a long References field may make the reader keep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index/conversation_attributes.h"
#include "mail/thread_links.h"

namespace {

// One row has the three field values followed by the id, parent, root and middle ids expected from
// them. An empty string means no value.
struct LinksCase {
  const char* what;
  std::string messageId, inReplyTo, references;
  std::string id, parent, root;
  std::vector<std::string> middle;
};

// The parent comes from In-Reply-To when it is given, even if that is not the last id in
// References. Otherwise it is the last id in References. The root is the first id in References
// and the middle is what lies between. Comments, quoted text and words are skipped, and unclosed
// brackets or "<>" give no id.
TEST(ThreadLinks, FieldsAsMailProgramsWriteThem) {
  const std::vector<LinksCase> cases = {
      {"In-Reply-To alone, with a comment", "<b@x>", "<a@x> (your message of Monday)", "", "<b@x>", "<a@x>", "", {}},
      {"the old form", "<b@x>", "Your message of \"Mon, 1 Apr <q@x>\" <a@x>", "", "<b@x>", "<a@x>", "", {}},
      {"an In-Reply-To of a comment and a word", "<b@x>", "<note> <a@x>", "", "<b@x>", "<a@x>", "", {}},
      {"References folded and commented",
       "<d@x>",
       "",
       "<a@x>\r\n (first)\t<b@x>\r\n <c@x>",
       "<d@x>",
       "<c@x>",
       "<a@x>",
       {"<b@x>"}},
      {"In-Reply-To not last in References", "<d@x>", "<b@x>", "<a@x> <c@x>", "<d@x>", "<b@x>", "<a@x>", {"<c@x>"}},
      {"a repeat and the message's own id left out",
       "<c@x>",
       "",
       "<a@x> <b@x> <a@x> <c@x>",
       "<c@x>",
       "<b@x>",
       "<a@x>",
       {}},
      {"blanks inside an id, a quoted local part kept",
       "< a@x >",
       "<\"john doe\"@x>",
       "",
       "<a@x>",
       "<\"john doe\"@x>",
       "",
       {}},
      {"unusual characters", "<a+b=c/d%e@[192.0.2.1]>", "", "", "<a+b=c/d%e@[192.0.2.1]>", "", "", {}},
      {"no id: none is made up", "", "<a@x>", "", "", "<a@x>", "", {}},
      {"brackets that never close", "<a@x", "<b@x", "", "", "", "", {}},
      {"an empty id", "<>", "", "", "", "", "", {}},
  };
  for (const LinksCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ThreadLinks links = ReadThreadLinks(c.messageId, c.inReplyTo, c.references);
    EXPECT_EQ(links.id.value_or(""), c.id);
    EXPECT_EQ(links.Parent().value_or(""), c.parent);
    EXPECT_EQ(links.Root().value_or(""), c.root);
    EXPECT_EQ(links.Middle(), c.middle);
  }
}

// The 10000 short ids are followed by one of kMaxMessageIdBytes letters plus "<", "@x>", which is
// skipped for its length. The kept list is the first id and then the last kMaxReferences − 1 ids,
// from 10000 − kMaxReferences + 1 up to 9999.
TEST(ThreadLinks, ALongReferencesFieldKeepsItsFirstAndLastIds) {
  std::string references;
  for (int i = 0; i < 10000; ++i) references += "<" + std::to_string(i) + "@x> ";
  references += "<" + std::string(kMaxMessageIdBytes, 'l') + "@x>";  // too long: skipped
  const ThreadLinks links = ReadThreadLinks("<me@x>", "", references);
  ASSERT_EQ(links.references.size(), kMaxReferences);
  EXPECT_EQ(links.references.front(), "<0@x>");
  EXPECT_EQ(links.references[1], "<" + std::to_string(10000 - kMaxReferences + 1) + "@x>");
  EXPECT_EQ(links.references.back(), "<9999@x>");
}

// Each key becomes a value with no space, comma or tab, and reads back to the same key. A space
// inside a key is written as %20.
TEST(ThreadLinks, KeysAreAttributeValuesTheLibraryKeepsWhole) {
  for (const std::string key : {"<a@x>", "<\"john doe\"@x>", "<a,b%20c@x>", "<\xE5\xB1\xB1@x>"}) {
    const std::string value = ConversationKeyValue(key);
    EXPECT_EQ(value.find_first_of(" ,\t"), std::string::npos) << value;
    EXPECT_EQ(ConversationKeyOfValue(value), key);
  }
  EXPECT_EQ(ConversationKeyValue("<a b@x>"), "<a%20b@x>");
  // The middle word is made of lowercase letters only, and the two ids shown give different words.
  const std::string word = ConversationMiddleWord("<a@x>");
  EXPECT_EQ(word.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos);
  EXPECT_NE(word, ConversationMiddleWord("<b@x>"));
}

}  // namespace
