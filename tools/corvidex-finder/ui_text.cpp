#include "ui_text.h"

#include <windows.h>

#include <vector>

namespace corvidex_finder {

namespace {

struct TextPair {
  const wchar_t* japanese;
  const wchar_t* english;
};

// In the order of Text.
constexpr TextPair kTexts[] = {
    {L"Corvidex メール検索", L"Corvidex mail search"},
    {L"検索(&S):", L"&Search:"},
    {L"検索", L"Find"},
    {L"差出人(&F):", L"&From:"},
    {L"件名(&U):", L"S&ubject:"},
    {L"期間(&D):", L"&Dates:"},
    {L"～", L"to"},
    {L"< 前(&P)", L"< &Previous"},
    {L"次(&N) >", L"&Next >"},
    {L"再試行(&R)", L"&Retry"},
    {L"順位", L"Rank"},
    {L"日付", L"Date"},
    {L"差出人", L"From"},
    {L"件名", L"Subject"},
    {L"フォルダ", L"Folder"},
    {L"検索する語を入力してください。", L"Type the words to search for."},
    {L"検索中…", L"Searching…"},
    {L"%1～%2 件目 / %3 件 (%4 秒)", L"%1-%2 of %3 hits (%4 s)"},
    {L"見つかりませんでした (%1 秒)", L"No hits (%1 s)"},
    {L"検索する語か条件を入力してください。", L"Type words or a condition to search for."},
    {L"期間の開始日が日付ではありません (例: 2024-01-31)。", L"The first day is no date (e.g. 2024-01-31)."},
    {L"期間の終了日が日付ではありません (例: 2024-01-31)。", L"The last day is no date (e.g. 2024-01-31)."},
    {L"期間の終了日が開始日より前です。", L"The last day lies before the first."},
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
};

static_assert(sizeof kTexts / sizeof kTexts[0] == static_cast<std::size_t>(Text::kGoneMark) + 1,
              "one text pair for every Text");

}  // namespace

bool UsesJapanese() {
  static const bool japanese = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
  return japanese;
}

const wchar_t* UiText(Text text) {
  const TextPair& pair = kTexts[static_cast<std::size_t>(text)];
  return UsesJapanese() ? pair.japanese : pair.english;
}

std::wstring FormatText(const wchar_t* pattern, std::initializer_list<std::wstring> arguments) {
  const std::vector<std::wstring> values(arguments);
  std::wstring text;
  for (const wchar_t* p = pattern; *p; ++p) {
    if (p[0] == L'%' && p[1] >= L'1' && p[1] <= L'9') {
      const std::size_t index = static_cast<std::size_t>(p[1] - L'1');
      if (index < values.size()) {
        text += values[index];
        ++p;
        continue;
      }
    }
    text += *p;
  }
  return text;
}

}  // namespace corvidex_finder
