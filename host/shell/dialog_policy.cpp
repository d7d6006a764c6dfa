#include "host/shell/dialog_policy.h"

namespace fenwa {

DialogHandling dialog_handling(ScriptDialogKind kind) {
  switch (kind) {
    case ScriptDialogKind::Alert:
      return DialogHandling::Message;
    case ScriptDialogKind::Confirm:
      return DialogHandling::OkCancel;
    case ScriptDialogKind::Prompt:
    case ScriptDialogKind::BeforeUnload:
      break;
  }
  // The UI asks nothing in text, and nothing it holds is lost by leaving.
  return DialogHandling::Refuse;
}

}  // namespace fenwa
