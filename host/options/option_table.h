// Every host option, each written once: its name, its value, its default, its help and who
// takes it. The parser, --help, the manual pages, the fuzz dictionary and the player's
// handing of options to its parts all read this table.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace host {

struct Options;

enum class OptionUser {
  kEveryProgram,  // every program and the player
  kPlayer,        // the player (retrace) alone
  kHidden,        // how a player starts a part's processes; shown nowhere
};

struct OptionEntry {
  std::string_view name = {};           // "--frames"
  std::string_view short_name = {};     // "-h": the same option in one letter; empty for most
  std::string_view value = {};          // the value's name in help ("DIR"); empty for a flag
  std::string_view help = {};           // what it does, lower case, no full stop
  std::string_view default_value = {};  // said as "(default ...)"; empty when there is none
  OptionUser user = OptionUser::kEveryProgram;
  // The player's own wording of the value and the help where they differ (empty: as above).
  std::string_view player_value = {};
  std::string_view player_help = {};
  // The player hands the option on to every process of the parts it names.
  bool handed_to_parts = false;
  // Takes the value (empty for a flag) into the options; false and a reason when it is wrong.
  bool (*take)(const OptionEntry& self, std::string_view value, Options* options, std::string* error) = nullptr;
  // The value the options hold, as an argument gives it ("" for a flag that is set); none
  // when the option is not given.
  std::optional<std::string> (*given)(const Options& options) = nullptr;

  bool takes_value() const { return !value.empty(); }
  std::string_view ValueFor(bool player) const { return player && !player_value.empty() ? player_value : value; }
  std::string_view HelpFor(bool player) const { return player && !player_help.empty() ? player_help : help; }
  // Shown to that user (a program, or the player).
  bool ShownTo(bool player) const {
    return user == OptionUser::kEveryProgram || (player && user == OptionUser::kPlayer);
  }
};

std::span<const OptionEntry> OptionTable();
// The entry of that name ("--frames", or a short name such as "-h"), or null.
const OptionEntry* FindOption(std::string_view name);
// The option shown to that user (a program, or the player) nearest to a mistyped name:
// "--record" for "--recrod" or "--rec"; empty when none is near enough to be meant.
std::string_view NearestOption(std::string_view name, bool player);

}  // namespace host
