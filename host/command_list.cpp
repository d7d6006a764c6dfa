#include "host/command_list.h"

namespace fenwa {

CommandTable build_command_table() {
  CommandTable table;
  // Each module adds its commands here, in the table's order.
  return table;
}

}  // namespace fenwa
