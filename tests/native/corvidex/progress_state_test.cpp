// The progress dialog's state: what reaches the controls at a push, and when a push is due.
#include "dialog/progress_state.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Records each call as one line.
class RecordingControls final : public IProgressControls {
 public:
  void ShowCaption(const char* text) override { calls.push_back("caption " + std::string(text)); }
  void ShowStatusText(const char* text) override { calls.push_back("status " + std::string(text)); }
  void ShowRange(unsigned high) override { calls.push_back("range " + std::to_string(high)); }
  void ShowPosition(int position) override { calls.push_back("pos " + std::to_string(position)); }

  std::vector<std::string> Take() { return std::exchange(calls, {}); }
  std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST(ProgressState, APushShowsTheLatestStateOnceAndOnlyWhatChanged) {
  CProgressState state;
  RecordingControls controls;
  state.PushTo(controls);
  EXPECT_EQ(controls.Take(), Calls{}) << "the template's state needs no call";

  state.SetPosition(0);
  state.SetRange(260);
  state.SetStep(1);
  state.SetCaption("C:\\store\\inbox");
  for (int i = 1; i <= 37; ++i) {
    state.Step();
    state.SetStatusText(("C:\\store\\inbox:" + std::to_string(i) + ".eml").c_str());
  }
  state.PushTo(controls);
  EXPECT_EQ(controls.Take(),
            (Calls{"caption C:\\store\\inbox", "status C:\\store\\inbox:37.eml", "range 260", "pos 37"}));
  state.PushTo(controls);
  EXPECT_EQ(controls.Take(), Calls{});

  state.Step();
  state.SetStatusText("C:\\store\\inbox:37.eml");  // the same text is not sent again
  state.PushTo(controls);
  EXPECT_EQ(controls.Take(), Calls{"pos 38"});

  // A new range sends the position again: the control may have moved it.
  state.SetRange(1000);
  state.PushTo(controls);
  EXPECT_EQ(controls.Take(), (Calls{"range 1000", "pos 38"}));

  state.SetStatusText("");
  state.SetCaption("C:\\store\\inbox");
  state.PushTo(controls);
  EXPECT_EQ(controls.Take(), Calls{"status "});
}

TEST(ProgressState, TheTemplateCaptionStaysUntilTheJobSetsOneAndResetForgetsTheControls) {
  CProgressState state;
  RecordingControls controls;
  state.SetStatusText("flushing...");
  state.PushTo(controls);
  EXPECT_EQ(controls.Take(), Calls{"status flushing..."});
  state.SetCaption("");
  state.PushTo(controls);
  EXPECT_EQ(controls.Take(), Calls{"caption "});

  state.Reset();  // a new dialog: the template's state again
  state.SetStatusText("flushing...");
  state.PushTo(controls);
  EXPECT_EQ(controls.Take(), Calls{"status flushing..."});

  // The next folder's bar starts again although it has the same count as the last one.
  state.SetRange(3);
  state.SetPosition(3);
  state.PushTo(controls);
  EXPECT_EQ(controls.Take(), (Calls{"range 3", "pos 3"}));
  state.SetPosition(0);
  state.SetRange(3);
  state.SetPosition(3);
  state.PushTo(controls);
  EXPECT_EQ(controls.Take(), (Calls{"range 3", "pos 3"}));
}

TEST(ProgressState, PositionFollowsTheControlsRules) {
  struct Case {
    const char* name;
    unsigned count;
    int start;
    int step;
    int steps;
    int position;
  };
  const Case cases[] = {
      {"steps to the end", 260, 0, 1, 260, 260},        {"starts over past the end", 10, 0, 1, 13, 3},
      {"a big step starts over", 10, 0, 25, 1, 5},      {"the range keeps 16 bits", 65536 + 5, 0, 1, 7, 2},
      {"an empty range stays at 0", 0, 0, 1, 3, 0},     {"a start past the end is clamped", 50, 80, 1, 0, 50},
      {"a negative start is clamped", 50, -3, 1, 0, 0},
  };
  for (const Case& c : cases) {
    CProgressState state;
    state.SetRange(c.count);
    state.SetPosition(c.start);
    state.SetStep(c.step);
    for (int i = 0; i < c.steps; ++i) state.Step();
    EXPECT_EQ(state.Position(), c.position) << c.name;
  }
  CProgressState shrinking;
  shrinking.SetRange(100);
  shrinking.SetPosition(90);
  shrinking.SetRange(40);
  EXPECT_EQ(shrinking.Position(), 40) << "a smaller range clamps the position";
}

TEST(PushPacer, DueAtOnceThenOncePerPeriodOfTheJobsTime) {
  CPushPacer pacer(40, 40);
  EXPECT_TRUE(pacer.IsDue(1000)) << "a new job shows its first state at once";
  pacer.Pushed(1000, 0.2);
  EXPECT_FALSE(pacer.IsDue(1000));
  EXPECT_FALSE(pacer.IsDue(1039));
  EXPECT_TRUE(pacer.IsDue(1040));
  pacer.Restart(1040);  // the job resumed after a yield
  EXPECT_FALSE(pacer.IsDue(1079));
  pacer.MakeDue();
  EXPECT_TRUE(pacer.IsDue(1041));

  // The tick count wraps after 49.7 days; the period survives it.
  pacer.Pushed(0xFFFFFFF0u, 0);
  EXPECT_FALSE(pacer.IsDue(0x10u));
  EXPECT_TRUE(pacer.IsDue(0x18u));
}

TEST(PushPacer, SlowPushesStretchThePeriodSoThatTheyTakeAFixedShareAtMost) {
  CPushPacer pacer(40, 40);
  pacer.Pushed(0, 2.5);  // a push that repainted two controls slowly: 40 times that is 100 ms
  EXPECT_EQ(pacer.Period(), 100u);
  EXPECT_FALSE(pacer.IsDue(99));
  EXPECT_TRUE(pacer.IsDue(100));
  pacer.Pushed(100, 0.5);  // fast again: back to the shortest period
  EXPECT_EQ(pacer.Period(), 40u);
  EXPECT_TRUE(pacer.IsDue(140));
}

}  // namespace
