// The callback interface through which the index database reports the full-text library's stages of work.
#pragma once

// Told by the index database when the full-text library reports a stage of its work.
class IInformerObserver {
 public:
  // Stage kFlushingStage: the library's message begins with "flushing"; stage kClosingStage: with "closing".
  // message is the library's own text, valid only during the call.
  virtual void OnInform(const char* message, int stage) = 0;

  static constexpr int kFlushingStage = 0;
  static constexpr int kClosingStage = 1;

 protected:
  ~IInformerObserver() = default;
};
