// The decoding message reader, as one table of messages with the document each gives.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "mail/mime_message.h"

namespace {
using Fields = std::vector<std::pair<std::string, std::string>>;

// One message and the document ReadMimeMessage must give for it: its visible text, its hidden
// texts in order, and some of its decoded header fields.
struct MessageCase {
  const char* what;
  // Written as its bytes; a literal is split where a hex escape would otherwise take in the next
  // letter, as in "\x8B" "c".
  std::string raw;
  // For instance, the quoted-printable row shows a soft break "=\r\n" joining lines, "=ZZ" and
  // "=3" kept as written, blanks before a line end dropped and a final "=" removed. The HTML row
  // shows that title, style, script and comment give no text, entities are decoded while an
  // unknown one is kept, and runs of blanks and line ends become one space.
  std::string text;
  // Texts kept apart from the visible text; the rows fill it with decoded attachment names and
  // with the subject of an embedded message.
  std::vector<std::string> hiddenTexts;
  // Values come back decoded: adjacent encoded words join without the blank between them, words
  // with plain text between them keep it (" and "), a malformed word such as "=?UTF-8?X?bad?="
  // stays as written, and a word broken by a fold still decodes.
  Fields headers;    // fields the decoded header table must hold (among others)
  // Notes are matched by substring, so one word such as the unknown charset's name or "deeper" is
  // enough.
  std::string note;  // a word some note must hold; empty: no note at all
};

// A chain of multiparts nested deeper than the reader descends, with a text at the top and at the bottom.
std::string DeeplyNested(int levels) {
  // The outer message declares boundary n0; each level L adds a plain part "level L" and then a
  // multipart part that opens boundary n(L+1) inside it.
  std::string raw = "Content-Type: multipart/mixed; boundary=n0\r\n\r\n";
  for (int level = 0; level < levels; ++level) {
    raw +=
        "--n" + std::to_string(level) + "\r\nContent-Type: text/plain\r\n\r\nlevel " + std::to_string(level) + "\r\n";
    raw += "--n" + std::to_string(level) + "\r\nContent-Type: multipart/mixed; boundary=n" + std::to_string(level + 1) +
           "\r\n\r\n";
  }
  // After the loop the innermost boundary gets one part with no header fields and the text "too
  // deep", and no closing delimiter is written at any level. For 2 levels the chain runs n0, n1,
  // n2, with "too deep" under n2.
  return raw + "--n" + std::to_string(levels) + "\r\n\r\ntoo deep\r\n";
}

// The texts of levels 0 to count-1, joined by single line feeds with none at the end: 3 gives
// "level 0\nlevel 1\nlevel 2" and 0 gives an empty string. The nesting row asks for Levels(20)
// from 30 levels, so the texts from level 20 down are not expected.
std::string Levels(int count) {
  std::string text;
  for (int level = 0; level < count; ++level) text += (level ? "\nlevel " : "level ") + std::to_string(level);
  return text;
}

// The messages are written as their lines, byte escapes and all.
// clang-format off
std::vector<MessageCase> MessageCases() {
  // Rules the rows show: the parts of a multipart give their texts joined by one line feed; the
  // line end before a delimiter belongs to the delimiter, so only a part left open by a missing
  // closing boundary keeps its final "\r\n"; preamble, epilogue and attachment bodies give no
  // text; a line splits only when it is the boundary itself, so "--b" inside a header field,
  // inside body text or at the start of "--b-in" splits nothing; and of multipart/alternative only
  // the plain part is read.
  return {
      {"no MIME headers, code page 932 text",
       "Subject: \x89\xEF\x8B" "c\x82\xCC\x82\xA8\x92m\x82\xE7\x82\xB9\r\n"
         "From: \x8ER\x93" "c <yamada@example.jp>\r\n"
         "\r\n"
         "\x96{\x93\xFA\x82\xCC\x89\xEF\x8B" "c\x82\xCD\x87@\x94\xD4\x81" "A\xEE\xE0\x8B\xB4\x82\xB3\x82\xF1\xB1\xB2\xB3\x81`\x81" "a\x81|\x81\xCA\x82\xC5\x82\xB7\x81" "B\r\n"
         "\x93\xF1\x8Ds\x96\xDA\r\n",
       "本日の会議は①番、髙橋さんｱｲｳ～∥－￢です。\r\n二行目\r\n",
       {},
       {{"From", "山田 <yamada@example.jp>"}, {"Subject", "会議のお知らせ"}},
       ""},
      {"ISO-2022-JP body with JIS X 0201 kana, subject in two folded encoded words",
       "Subject: =?ISO-2022-JP?B?GyRCRnxLXDhsJE4bKEI=?=\r\n"
         " =?iso-2022-jp?B?GyRCN29MPiRHJDkbKEI=?=\r\n"
         "MIME-Version: 1.0\r\n"
         "Content-Type: text/plain; charset=ISO-2022-JP\r\n"
         "Content-Transfer-Encoding: 7bit\r\n"
         "\r\n"
         "\x1B$B$3$s$K$A$O!\"@$3&!#\x1B(B\r\n"
         "\x1B(I123\x1B(B kana\r\n",
       "こんにちは、世界。\r\nｱｲｳ kana\r\n",
       {},
       {{"Subject", "日本語の件名です"}},
       ""},
      {"ISO-2022-JP body that never returns to ASCII",
       "Content-Type: text/plain; charset=\"iso-2022-jp\"\r\n"
         "\r\n"
         "\x1B$BF|K\\8l\r\n"
         ":G8e",
       "日本語\r\n最後",
       {},
       {},
       ""},
      {"unlabelled ISO-2022-JP message with a raw escape-sequence subject",
       "Subject: \x1B$B@8$N7oL>\x1B(B\r\n"
         "\r\n"
         "\x1B$B%i%Y%k$N$J$$K\\J8\x1B(B\r\n",
       "ラベルのない本文\r\n",
       {},
       {{"Subject", "生の件名"}},
       ""},
      {"Shift_JIS body, charset quoted and in mixed case",
       "Content-Type: Text/Plain; CharSet=\"Shift_JIS\"\r\n"
         "Content-Transfer-Encoding: 8bit\r\n"
         "\r\n"
         "\x83V\x83t\x83gJIS\x82\xCC\x96{\x95\xB6\x87@\r\n",
       "シフトJISの本文①\r\n",
       {},
       {},
       ""},
      {"EUC-JP body with half-width kana and NEC row 13",
       "Content-Type: text/plain; charset=EUC-JP\r\n"
         "\r\n"
         "EUC\xA4\xCE\xCB\xDC\xCA\xB8\x8E\xB6\x8E\xC5\r\n"
         "\xAD\xA1\r\n",
       "EUCの本文ｶﾅ\r\n①\r\n",
       {},
       {},
       ""},
      {"base64 UTF-8 in lines of 76 bytes",
       "Content-Type: text/plain; charset=utf-8\r\n"
         "Content-Transfer-Encoding: base64\r\n"
         "\r\n"
         "44OZ44O844K5NjTjgafnrKblj7fljJbjgZXjgozjgZ9VVEYtOOOBruacrOaWh+OBp+OBmeOAgumV\r\n"
         "t+OBhOihjOOBr+S4g+WNgeWFreODkOOCpOODiOOBlOOBqOOBq+aKmOOCiui/lOOBleOCjOOBvuOB\r\n"
         "meOAguODmeODvOOCuTY044Gn56ym5Y+35YyW44GV44KM44GfVVRGLTjjga7mnKzmlofjgafjgZnj\r\n"
         "gILplbfjgYTooYzjga/kuIPljYHlha3jg5DjgqTjg4jjgZTjgajjgavmipjjgorov5TjgZXjgozj\r\n"
         "gb7jgZnjgII=\r\n",
       "ベース64で符号化されたUTF-8の本文です。長い行は七十六バイトごとに折り返されます。ベース64で符号化されたUTF-8の本文です。長い行は七十六バイトごとに折り返されます。",
       {},
       {},
       ""},
      {"base64 UTF-8 without line breaks",
       "Content-Type: text/plain; charset=UTF-8\r\n"
         "Content-Transfer-Encoding: BASE64\r\n"
         "\r\n"
         "5pS56KGM44Gu44Gq44GE44OZ44O844K5NjQ=",
       "改行のないベース64",
       {},
       {},
       ""},
      {"base64 with bytes outside the alphabet, cut short",
       "Content-Type: text/plain; charset=utf-8\r\n"
         "Content-Transfer-Encoding: base64\r\n"
         "\r\n"
         "5aOK44KM!*44Gf44OZ44O844K",
       "壊れたベー\uFFFD",
       {},
       {},
       ""},
      {"quoted-printable UTF-8 with soft breaks and invalid escapes",
       "Subject: =?utf-8?q?Caf=C3=A9_au_lait?=\r\n"
         "Content-Type: text/plain; charset=utf-8\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\n"
         "\r\n"
         "Caf=c3=a9 au lait, tr=C3=A8s =\r\n"
         "bon. 100=ZZ% =3\r\n"
         "=E6=97=A5=E6=9C=AC   \r\n"
         "end=",
       "Café au lait, très bon. 100=ZZ% =3\r\n日本\r\nend",
       {},
       {{"Subject", "Café au lait"}},
       ""},
      {"ISO-8859-1, ISO-8859-15, Windows-1252 and US-ASCII parts",
       "Content-Type: multipart/mixed; boundary=\"w\"\r\n"
         "\r\n"
         "preamble\r\n"
         "--w\r\n"
         "Content-Type: text/plain; charset=iso-8859-1\r\n"
         "\r\n"
         "Gr\xFC\xDF" "e\xA4\r\n"
         "--w\r\n"
         "Content-Type: text/plain; charset=ISO-8859-15\r\n"
         "\r\n"
         "Prix 5\xA4\r\n"
         "--w\r\n"
         "Content-Type: text/plain; charset=windows-1252\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\n"
         "\r\n"
         "=93quoted=94 =80\r\n"
         "--w\r\n"
         "Content-Type: text/plain; charset=us-ascii\r\n"
         "\r\n"
         "plain ASCII\r\n"
         "--w--\r\n"
         "epilogue\r\n",
       "Grüße¤\nPrix 5€\n“quoted” €\nplain ASCII",
       {},
       {},
       ""},
      {"an unknown charset is read as code page 932 and noted",
       "Content-Type: text/plain; charset=x-unknown-jp\r\n"
         "\r\n"
         "\x96\xA2\x92m\x82\xCC\x95\xB6\x8E\x9A\x83R\x81[\x83h",
       "未知の文字コード",
       {},
       {},
       "x-unknown-jp"},
      {"8bit UTF-8 body with an invalid byte",
       "Content-Type: text/plain; charset=utf-8\r\n"
         "Content-Transfer-Encoding: 8bit\r\n"
         "\r\n"
         "8\xE3\x83\x93\xE3\x83\x83\xE3\x83\x88\xE3\x81\xAEUTF-8\xFF\xE7\xB6\x9A\xE3\x81\x8D",
       "8ビットのUTF-8\uFFFD続き",
       {},
       {},
       ""},
      {"multipart/alternative gives its plain part",
       "Content-Type: multipart/alternative; boundary=alt\r\n"
         "\r\n"
         "--alt\r\n"
         "Content-Type: text/plain; charset=utf-8\r\n"
         "\r\n"
         "plain words\r\n"
         "--alt\r\n"
         "Content-Type: text/html; charset=utf-8\r\n"
         "\r\n"
         "<p>html words</p>\r\n"
         "--alt--\r\n",
       "plain words",
       {},
       {},
       ""},
      {"HTML-only message",
       "Content-Type: text/html; charset=utf-8\r\n"
         "\r\n"
         "<html><head><title>T</title><style>p {color: red}</style><script>var x = \"<p>\";</script></head><body><p>Tom &amp; Jerry&nbsp;&lt;3&gt;</p><!-- comment --><div>&#26085;&#x672C; &copy; &unknown;</div>line<br>next<BR/><a href=\"x>y\">link</a>   spaced\r\n"
         "  words<table><tr><td>cell</td><td>by cell</td></tr></table></body></html>",
       "Tom & Jerry <3>\n日本 © &unknown;\nline\nnext\nlink spaced words\ncell by cell",
       {},
       {},
       ""},
      {"HTML part whose charset only its meta element declares",
       "Content-Type: text/html\r\n"
         "\r\n"
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"></head><body>\xE3\x83\xA1\xE3\x82\xBF\xE3\x81\xA7\xE5\xAE\xA3\xE8\xA8\x80</body></html>",
       "メタで宣言",
       {},
       {},
       ""},
      {"nested multipart with attachments named by encoded words and RFC 2231 values",
       "Content-Type: multipart/mixed; boundary=\"outer\"\r\n"
         "\r\n"
         "--outer\r\n"
         "Content-Type: multipart/alternative; boundary=\"inner\"\r\n"
         "\r\n"
         "--inner\r\n"
         "Content-Type: multipart/related; boundary=\"rel\"\r\n"
         "\r\n"
         "--rel\r\n"
         "Content-Type: text/html; charset=iso-2022-jp\r\n"
         "\r\n"
         "<b>\x1B$BF~$l;R\x1B(B</b>\r\n"
         "--rel\r\n"
         "Content-Type: image/png\r\n"
         "Content-ID: <1>\r\n"
         "\r\n"
         "PNG\r\n"
         "--rel--\r\n"
         "--inner--\r\n"
         "--outer\r\n"
         "Content-Type: application/pdf; name=\"=?ISO-2022-JP?B?GyRCOCtAUT1xGyhC?=.pdf\"\r\n"
         "Content-Disposition: attachment\r\n"
         "Content-Transfer-Encoding: base64\r\n"
         "\r\n"
         "JVBERi0=\r\n"
         "--outer\r\n"
         "Content-Type: application/octet-stream\r\n"
         "Content-Disposition: attachment;\r\n"
         " filename*0*=UTF-8'ja'%E8%B3%87%E6%96%99;\r\n"
         " filename*1=\".zip\"\r\n"
         "\r\n"
         "UEsDBA==\r\n"
         "--outer\r\n"
         "Content-Type: application/octet-stream\r\n"
         "Content-Disposition: attachment; filename*=shift_jis''%93%FA%96%7B.txt\r\n"
         "\r\n"
         "x\r\n"
         "--outer\r\n"
         "Content-Type: image/gif\r\n"
         "\r\n"
         "GIF89a\r\n"
         "--outer--\r\n",
       "入れ子",
       {"見積書.pdf", "資料.zip", "日本.txt"},
       {},
       ""},
      {"multipart without its closing boundary",
       "Content-Type: multipart/mixed; boundary=open\r\n"
         "\r\n"
         "--open\r\n"
         "Content-Type: text/plain\r\n"
         "\r\n"
         "\x88\xEA\x82\xC2\x96\xDA\r\n"
         "--open\r\n"
         "\r\n"
         "\x93\xF1\x82\xC2\x96\xDA\x81" "A\x95\xC2\x82\xB6\x82\xC8\x82\xA2\r\n",
       "一つ目\n二つ目、閉じない\r\n",
       {},
       {},
       "closing boundary"},
      {"a boundary in header fields and inside a longer boundary splits nothing",
       "Subject: about --b and --b--\r\n"
         "Content-Type: multipart/mixed; boundary=b\r\n"
         "\r\n"
         "--b\r\n"
         "X-Comment: --b\r\n"
         "Content-Type: multipart/mixed; boundary=\"b-in\"\r\n"
         "\r\n"
         "--b-in\r\n"
         "Content-Type: text/plain\r\n"
         "\r\n"
         "inner part\r\n"
         "--b-in--\r\n"
         "--b\r\n"
         "Content-Type: text/plain\r\n"
         "\r\n"
         "last part --b in text\r\n"
         "--b--\r\n",
       "inner part\nlast part --b in text",
       {},
       {{"Subject", "about --b and --b--"}},
       ""},
      {"embedded message: its subject hidden, its text read",
       "Content-Type: multipart/mixed; boundary=m\r\n"
         "\r\n"
         "--m\r\n"
         "Content-Type: text/plain; charset=utf-8\r\n"
         "\r\n"
         "\xE8\xBB\xA2\xE9\x80\x81\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\r\n"
         "--m\r\n"
         "Content-Type: message/rfc822\r\n"
         "\r\n"
         "Subject: =?UTF-8?B?6Lui6YCB44GV44KM44Gf5Lu25ZCN?=\r\n"
         "Content-Type: text/plain; charset=ISO-2022-JP\r\n"
         "\r\n"
         "\x1B$BE>Aw$5$l$?K\\J8\x1B(B\r\n"
         "--m--\r\n",
       "転送します\n転送された本文",
       {"転送された件名"},
       {},
       ""},
      {"encoded words: adjacent ones joined, one split by a fold, malformed kept, unknown charset as code page 932",
       "Subject: Re: =?UTF-8?B?5pel5pys?= =?utf-8?b?6Kqe\r\n"
         " 44Gu?=\r\n"
         "To: =?UTF-8?X?bad?= <a@example.jp>, =?unknown?Q?=82=A0?= x\r\n"
         "From: =?ISO-8859-1?Q?Andr=E9?= and =?ISO-8859-1?q?Z=FC?=\r\n"
         "\r\n",
       "",
       {},
       {{"From", "André and Zü"}, {"Subject", "Re: 日本語の"}, {"To", "=?UTF-8?X?bad?= <a@example.jp>, あ x"}},
       ""},
      {"nesting is cut at a bounded depth, keeping what was read", DeeplyNested(30), Levels(20), {}, {}, "deeper"},
      {"no body without an empty line after the header block", "Subject: =?UTF-8?B?5pel?=\r\n", "", {},
       {{"Subject", "日"}}, ""},
  };
}
// clang-format on

TEST(MimeMessageTest, EachMessageGivesItsDocument) {
  for (const MessageCase& c : MessageCases()) {
    SCOPED_TRACE(c.what);
    // Only the raw bytes go in; the charset of each part comes from its own header, from a meta
    // element for an unlabelled HTML part, or from the code page 932 reading that the unlabelled
    // and unknown-charset rows expect.
    const DecodedMessage decoded = ReadMimeMessage(c.raw);
    EXPECT_EQ(decoded.text, c.text);
    // Compared as a whole vector, so the order matters: in the nested row the names follow the
    // order of the attachment parts, and the image parts without a name add nothing.
    EXPECT_EQ(decoded.hiddenTexts, c.hiddenTexts);
    for (const auto& [name, value] : c.headers) {
      const auto found = decoded.headers.find(name);
      // A missing field ends this row at once, because the value check after it would dereference
      // the end iterator.
      ASSERT_NE(found, decoded.headers.end()) << name;
      EXPECT_EQ(found->second, value) << name;
    }
    // The header table has the plain parser's keys.
    const CMailMessage plain(c.raw.c_str());
    ASSERT_EQ(decoded.headers.size(), plain.Headers().size());
    for (const auto& [name, value] : plain.Headers()) EXPECT_EQ(decoded.headers.count(name), 1u) << name;
    // A message with no empty line after its header block, like the last row, has no body for
    // either reader, and its text stays empty.
    EXPECT_EQ(decoded.hasBody, plain.Body() != nullptr);
    if (c.note.empty()) {
      // The streamed front() is reached only when the check fails, that is only when notes holds
      // at least one entry.
      EXPECT_TRUE(decoded.notes.empty()) << decoded.notes.front();
    } else {
      // Any one note that holds the word is enough; the number of notes is not checked.
      bool noted = false;
      for (const std::string& note : decoded.notes) noted = noted || note.find(c.note) != std::string::npos;
      EXPECT_TRUE(noted) << c.note;
    }
  }
}

}  // namespace
