/*
 * Supplies every window text in two languages from one table, indexed by the Text enumeration, and
 * fills numbered placeholders into them. UsesJapanese decides the language once per process from
 * the user's interface language. UiText uses the enumerator's value as an index into kTexts and
 * returns the Japanese or English half of that entry. FormatText is separate from the table: a
 * pattern from UiText is passed to it with the values for its "%1".."%9". The table's order must
 * follow the enumeration exactly, because nothing but position links an entry to its Text.
 */
#include "ui_text.h"

#include <windows.h>

#include <vector>

namespace corvidex_finder {

namespace {

// Both members point to wide string literals of static storage, so UiText can hand out the
// pointers without copying and callers never free them. Each pair holds the same message,
// including the same placeholders, in each language.
struct TextPair {
  const wchar_t* japanese;
  const wchar_t* english;
};

// In the order of Text.
constexpr TextPair kTexts[] = {
    {L"Corvidex メール検索", L"Corvidex mail search"},
    {L"検索(&S):", L"&Search:"},
    {L"検索", L"Find"},
    {L"例: 見積 from:山田 after:2024-01-01　　F1: 検索の書き方",
     L"e.g. invoice from:tanaka after:2024-01-01    F1: how to search"},
    {L"検索条件: %1", L"Searched for: %1"},
    {L"　(読み取れなかった部分: %1)", L"  (not understood: %1)"},
    {L"　(正規表現は使えないため除外: %1)", L"  (left out, no regular expressions here: %1)"},
    {L"? 書き方(&H)", L"? &Help"},
    {L"検索の書き方", L"How to search"},
    {L"検索ボックスには語と条件をまとめて入力します。\n"
     L"スペースで区切った語は、すべてを含むメールを探します。\n\n"
     L"紅葉 温泉\t両方の語を含む\n"
     L"\"温泉 旅館\"\tこの語句をこの順に含む\n"
     L"紅葉 -広告\t「広告」を含まない\n"
     L"紅葉 OR 桜\tどちらかを含む\n"
     L"from:山田\t差出人 (名前かアドレスの一部)\n"
     L"to:sato@example.jp\t宛先 (cc: も同様)\n"
     L"subject:見積\t件名\n"
     L"folder:受信箱\tそのフォルダとサブフォルダ (in: も同じ)\n"
     L"after:2024-01-01\tその日以降 (before: はその日より前)\n"
     L"date:2024-01\tその月 (2024 なら年、2024/01/15 ならその日)\n"
     L"after:7d\t最近 7 日 (today, yesterday, 3m も使えます)\n"
     L"has:attachment\t添付ファイルがある\n"
     L"filename:見積\t添付ファイルの名前 (添付ファイルの本文は語で探せます)\n\n"
     L"語がなく条件だけのときは新しい順に、語があるときは関連の高い順に並びます。"
     L"見出しの「日付」「順位」をクリックすると並べ替えられます。\n"
     L"条件として読み取れなかった部分は語として検索するか無視し、検索ボックスの下に表示します。",
     L"Type words and conditions together into the search box.\n"
     L"Words separated by spaces find the messages that hold all of them.\n\n"
     L"autumn hotel\tboth words\n"
     L"\"hot spring\"\tthis phrase, words in this order\n"
     L"autumn -advert\twithout \"advert\"\n"
     L"autumn OR spring\teither word\n"
     L"from:tanaka\tthe sender (part of the name or address)\n"
     L"to:sato@example.jp\ta recipient (cc: likewise)\n"
     L"subject:invoice\tthe subject\n"
     L"folder:Inbox\tthe folder and its subfolders (in: too)\n"
     L"after:2024-01-01\tfrom that day on (before: up to the day before)\n"
     L"date:2024-01\tthat month (2024 a year, 2024/01/15 that day)\n"
     L"after:7d\tthe last 7 days (today, yesterday, 3m too)\n"
     L"has:attachment\twith an attachment\n"
     L"filename:invoice\tthe name of an attached file (words find their text)\n\n"
     L"A query of conditions only lists the newest first, one with words the most relevant first; "
     L"the \"Date\" and \"Rank\" headings sort.\n"
     L"What cannot be read as a condition is searched as words or left out, and the line under the box says so."},
    {L"< 前(&P)", L"< &Previous"},
    {L"次(&N) >", L"&Next >"},
    {L"再試行(&R)", L"&Retry"},
    {L"順位", L"Rank"},
    {L"日付", L"Date"},
    {L"差出人", L"From"},
    {L"件名", L"Subject"},
    {L"フォルダ", L"Folder"},
    {L"会話", L"Thread"},
    {L"検索する語を入力してください。", L"Type the words to search for."},
    {L"検索中…", L"Searching…"},
    {L"%1～%2 件目 / %3 件 (%4 秒)", L"%1-%2 of %3 hits (%4 s)"},
    {L"見つかりませんでした (%1 秒)", L"No hits (%1 s)"},
    {L"検索する語か条件を入力してください。", L"Type words or a condition to search for."},
    {L"Corvidex がインデックスを更新中です。空きしだい自動で検索し直します。",
     L"Corvidex is updating the index. The search runs again by itself as soon as it is free."},
    {L"インデックスがまだありません (%1)。Corvidex でインデックス化してから再試行してください。",
     L"There is no index yet (%1). Let Corvidex index your folders, then retry."},
    {L"インデックスが壊れています (%1)。Corvidex でインデックスを作り直してから再試行してください。",
     L"The index is damaged (%1). Let Corvidex rebuild it, then retry."},
    {L"インデックスを読めません (%1): %2", L"The index cannot be read (%1): %2"},
    {L"%1 を読めません。Corvidex.dll と Corvidex.conf をこのプログラムと同じフォルダに置くか、"
     L"--index でインデックスを指定してください。",
     L"%1 cannot be read. Put Corvidex.dll and Corvidex.conf beside this program, or give the index with --index."},
    {L"estraier.dll を読み込めません。このプログラムと同じフォルダか PATH の通ったフォルダに置いてから"
     L"再試行してください。",
     L"estraier.dll cannot be loaded. Put it beside this program or on the PATH, then retry."},
    {L"estraier.dll に必要な関数がありません (別の版か不完全なライブラリです)。",
     L"estraier.dll lacks functions that are needed (a different or incomplete library)."},
    {L"差出人: ", L"From: "},
    {L"日付: ", L"Date: "},
    {L"フォルダ: ", L"Folder: "},
    {L"(本文の抜粋はありません)", L"(no passage of the text)"},
    {L"(このメールはインデックスから削除されています)", L"(this message is no longer in the index)"},
    {L"メーラーで開いています: %1", L"Opening in the mail client: %1"},
    {L"メーラーに表示を依頼しました: %1", L"Asked the mail client to show: %1"},
    {L"メーラーが応答しません。メーラーが起動していないか、Pickwire がインストールされていません。",
     L"The mail client does not answer: it is not running, or Pickwire is not installed."},
    {L"メーラーが他の依頼を処理中です。少し待ってからもう一度開いてください。",
     L"The mail client is busy with other requests. Wait a moment and open the message again."},
    {L"このメールはメーラーで開けません: %1", L"This message cannot be opened in the mail client: %1"},
    {L"このメールはもうありません (削除されたか移動されました)。Corvidex の削除処理でインデックスから除けます。",
     L"This message no longer exists (deleted or moved). Corvidex's purge removes it from the index."},
    {L"[削除済み] ", L"[gone] "},
    {L"　[添付: %1]", L"  [attached: %1]"},
    {L"添付: ", L"Attached: "},
    {L"添付ファイル「%1」より: ", L"From the attached file \"%1\": "},
    {L"会話(&T)", L"Conversa&tion"},
    {L"会話を読み込み中…", L"Reading the conversation…"},
    {L"会話: %1 通。Enter でメーラーに表示、Esc か Ctrl+T で検索結果に戻ります。",
     L"Conversation: %1 messages. Enter shows one in the mail client, Esc or Ctrl+T goes back to the hits."},
    {L"（インデックスにないメール）%1", L"(not in the index) %1"},
    {L"このインデックスは会話の情報なしで作られているため、会話のメールが欠けていることがあります。"
     L"Corvidex.conf に conversations=on を書き、Corvidex のインデックス化を一度実行してください。",
     L"This index was made without the links between messages, so the conversation may lack messages. "
     L"Put conversations=on in Corvidex.conf and let Corvidex index your folders once."},
    {L"会話が長すぎるため、このメールに近い %1 通だけを表示しています。",
     L"The conversation is too long: only the %1 messages nearest this one are shown."},
    {L"会話を表示するメールを選んでください。", L"Select a hit to show its conversation."},
};

// Only the count is checked: the table must have exactly one entry per enumerator, assuming the
// enumerators run from zero without gaps and kConversationNoHit stays last. A pair inserted in the
// wrong place still compiles and shifts every later text by one.
static_assert(sizeof kTexts / sizeof kTexts[0] == static_cast<std::size_t>(Text::kConversationNoHit) + 1,
              "one text pair for every Text");

}  // namespace

// The function-local static is initialised once, on first use, so a change of the user's interface
// language takes effect only after the program restarts. Japanese is chosen by primary language
// alone, so every Japanese sublanguage counts.
bool UsesJapanese() {
  static const bool japanese = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
  return japanese;
}

// The enumerator's underlying value is the index, so an entry's position in kTexts must match the
// enumerator's position in Text.
const wchar_t* UiText(Text text) {
  const TextPair& pair = kTexts[static_cast<std::size_t>(text)];
  return UsesJapanese() ? pair.japanese : pair.english;
}

// The arguments are copied into a vector so that a placeholder's digit can index them directly;
// "%1" takes the first argument. For example, "%1-%2 of %3 hits (%4 s)" with {"1", "50", "120",
// "0.3"} gives "1-50 of 120 hits (0.3 s)".
std::wstring FormatText(const wchar_t* pattern, std::initializer_list<std::wstring> arguments) {
  const std::vector<std::wstring> values(arguments);
  std::wstring text;
  for (const wchar_t* p = pattern; *p; ++p) {
    // Only one digit is read, so "%10" becomes the first argument followed by "0". Checking p[1]
    // is safe at the end of the pattern, since a final '%' is followed by the terminating NUL,
    // which fails the digit test.
    if (p[0] == L'%' && p[1] >= L'1' && p[1] <= L'9') {
      const std::size_t index = static_cast<std::size_t>(p[1] - L'1');
      if (index < values.size()) {
        text += values[index];
        // This skips the digit as well as the '%', because the loop's own increment passes only
        // one character.
        ++p;
        continue;
      }
    }
    // A '%' that has no argument, such as "%4" with three values, or that is not followed by a
    // digit, is copied as it stands, and its digit follows on the next pass.
    text += *p;
  }
  return text;
}

}  // namespace corvidex_finder
