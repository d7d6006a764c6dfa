#pragma once
// What the page's script dialogs get, the same in every window backend.
namespace fenwa {

enum class ScriptDialogKind { Alert, Confirm, Prompt, BeforeUnload };

enum class DialogHandling {
  Message,   // a box with the text and OK; the page goes on at once
  OkCancel,  // a box with OK and Cancel; true only for OK, answered when it closes
  Refuse,    // no box: prompt answers null, the leave-page question keeps the page
};

DialogHandling dialog_handling(ScriptDialogKind kind);

}  // namespace fenwa
