// The callback interface through which the progress dialog reports the user's actions to the plug-in.
#pragma once

// Told by the progress dialog when the user acts on it.
class IFDialogObserver {
 public:
  // code 1: the user pressed the abort button. The dialog ignores the result.
  virtual int OnDialogCommand(int code) = 0;

 protected:
  ~IFDialogObserver() = default;
};
