/*
 * Holds the command line's options in one constant table and finds entries in it by exact name or
 * by nearest spelling. An entry pairs two functions: `take` checks a text and stores it in
 * Options, and `given` turns the stored field back into text, or into nothing when the field still
 * holds its "not given" value. The two must agree on that value, so a change to one usually needs
 * a change to the other. A `take` that refuses a text returns false and leaves a sentence for the
 * user in `error`.
 */
#include "host/options/option_table.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

#include "host/options/options.h"
#include "host/base/time_span.h"

namespace host {

namespace {

using Given = std::optional<std::string>;

// The whole text must be the number: "12x", "+5", an empty text and a value beyond 64 bits all
// fail. `out` is written only on success.
bool ParseInt(std::string_view text, std::int64_t min, std::int64_t max, std::int64_t* out) {
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return false;
  *out = v;
  return true;
}

// Reads "100,250" as 100 and 250, adding them to what `out` already holds. Items before a bad one
// have been added by the time it returns false.
bool ParseKeyTimes(std::string_view text, std::vector<std::int64_t>* out) {
  if (text.empty()) return false;
  std::size_t pos = 0;
  // The test is <= so that a trailing comma is caught: after "100," pos equals the size, the item
  // is empty and ParseInt refuses it.
  while (pos <= text.size()) {
    const std::size_t comma = text.find(',', pos);
    const std::string_view item = text.substr(pos, comma == std::string_view::npos ? text.npos : comma - pos);
    std::int64_t ms;
    // The upper bound, 2^40 ms, is about 34 years.
    if (!ParseInt(item, 0, std::int64_t{1} << 40, &ms)) return false;
    out->push_back(ms);
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  return true;
}

// Returns false so that a `take` can set its message and refuse in one statement.
bool Fail(std::string* error, std::string text) {
  *error = std::move(text);
  return false;
}

// The ways an option fills its field of the options, by the field.
template <bool Options::*field>
bool SetFlag(const OptionEntry&, std::string_view, Options* o, std::string*) {
  o->*field = true;
  return true;
}
template <bool Options::*field>
Given FlagOf(const Options& o) {
  // A set flag gives an empty text, which is not the same as nothing: nothing means the option was
  // not given.
  return o.*field ? Given("") : std::nullopt;
}

// A value that names a file (FILE) or a folder (DIR): anything but nothing.
template <std::string Options::*field>
bool TakePath(const OptionEntry& entry, std::string_view v, Options* o, std::string* error) {
  // The entry's placeholder picks the wording, so renaming "DIR" in the table changes this message
  // too.
  if (v.empty()) return Fail(error, std::string(entry.name).append(entry.value == "DIR" ? " needs a folder" : " needs a file name"));
  o->*field = v;
  return true;
}
template <std::string Options::*field>
Given TextOf(const Options& o) {
  // Empty can stand for "not given" because TakePath refuses an empty value.
  return (o.*field).empty() ? std::nullopt : Given(o.*field);
}

template <int Options::*field>
bool TakeScale(const OptionEntry& entry, std::string_view v, Options* o, std::string* error) {
  std::int64_t n;
  // Starting at 1 keeps 0 free for the meaning ScaleOf gives it.
  if (!ParseInt(v, 1, 16, &n))
    return Fail(error, std::string(entry.name).append(" takes a whole number from 1 to 16: ").append(v));
  o->*field = static_cast<int>(n);
  return true;
}
// A scale of 0 is "not given" (the window's choice).
template <int Options::*field>
Given ScaleOf(const Options& o) {
  return o.*field ? Given(std::to_string(o.*field)) : std::nullopt;
}

// Fields an entry does not name keep OptionEntry's defaults. The table has static storage, so the
// pointers, spans and names handed out from it stay valid for the whole run. Its order matters to
// NearestOption, where the earlier entry wins a complete tie.
constexpr OptionEntry kOptions[] = {
    {.name = "--headless",
     .help = "no window; virtual clock, as fast as the machine allows",
     .take = SetFlag<&Options::headless>,
     .given = FlagOf<&Options::headless>},
    {.name = "--frames",
     .value = "DIR",
     .help = "write every displayed frame as DIR/NNNNNN.png",
     .player_help = "write every displayed frame as DIR/NNNNNN.png, numbered across the show",
     .take = TakePath<&Options::frames_dir>,
     .given = TextOf<&Options::frames_dir>},
    {.name = "--frame-log",
     .value = "FILE",
     .help = "write one line per displayed frame (- for standard output)",
     .player_help = "write one line per displayed frame, counted from the show's start, with the part last "
                    "(- for standard output)",
     .take = TakePath<&Options::frame_log_path>,
     .given = TextOf<&Options::frame_log_path>},
    {.name = "--keys",
     .value = "MS[,MS...]",
     .help = "press the space key at each time (ms from start)",
     .player_value = "[PART@]MS[,...]",
     .player_help = "press the space key at that time of each part (or of PART)",
     .handed_to_parts = true,
     .take = [](const OptionEntry&, std::string_view v, Options* o, std::string* e) {
       // ParseKeyTimes appends, so taking this option twice into the same Options gathers both
       // lists, where the other options overwrite their field.
       if (ParseKeyTimes(v, &o->key_times_ms)) return true;
       return Fail(e, "--keys takes times in milliseconds, separated by commas: " + std::string(v));
     },
     .given = [](const Options& o) -> Given {
       // Joins the times in the form ParseKeyTimes reads: 100 and 250 become "100,250".
       if (o.key_times_ms.empty()) return std::nullopt;
       std::string keys;
       for (const std::int64_t ms : o.key_times_ms) {
         if (!keys.empty()) keys += ',';
         keys += std::to_string(ms);
       }
       return keys;
     }},
    {.name = "--record",
     .value = "FILE",
     .help = "record every displayed frame to FILE: .mp4 (H.264) or .mkv (lossless)",
     .player_help = "record the show to FILE: .mp4 (H.264) or .mkv (lossless), with a chapter a part",
     .take = TakePath<&Options::record_path>,
     .given = TextOf<&Options::record_path>},
    {.name = "--record-scale",
     .value = "N",
     .help = "recording size N x 320 by N x 240",
     .default_value = "4",
     .take = TakeScale<&Options::record_scale>,
     .given = ScaleOf<&Options::record_scale>},
    {.name = "--record-quality",
     .value = "Q",
     .help = "fast (quickest, largest), share (small, for sharing) or lossless (exact pixels, .mkv only)",
     .default_value = "share for .mp4, lossless for .mkv",
     .take = [](const OptionEntry&, std::string_view v, Options* o, std::string* e) {
       // Only the word is checked here. Whether lossless suits the file's extension depends on
       // record_path, which may not be filled in yet.
       if (v != "fast" && v != "share" && v != "lossless")
         return Fail(e, "--record-quality takes fast, share or lossless: " + std::string(v));
       o->record_quality = v;
       return true;
     },
     .given = TextOf<&Options::record_quality>},
    {.name = "--jobs",
     .value = "N",
     .help = "record on at most N cores at once",
     .default_value = "fit the cores and the memory",
     .player_help = "record the show in at most N processes at once",
     .take = [](const OptionEntry&, std::string_view v, Options* o, std::string* e) {
       std::int64_t n;
       if (!ParseInt(v, 1, 1024, &n)) return Fail(e, "--jobs takes a whole number from 1 to 1024: " + std::string(v));
       o->jobs = static_cast<int>(n);
       return true;
     },
     .given = [](const Options& o) { return o.jobs > 0 ? Given(std::to_string(o.jobs)) : std::nullopt; }},
    {.name = "--scale",
     .value = "N",
     .help = "window size N x 320 by N x 240, or fill: the largest 4:3 picture the window holds (Z toggles)",
     .default_value = "the largest that fits",
     .take = [](const OptionEntry& entry, std::string_view v, Options* o, std::string* e) {
       // Set on each call, so the last value wins: "fill" and then "3" leaves fill off and scale
       // 3, while "3" and then "fill" leaves scale 0.
       o->fill = v == "fill";
       if (o->fill) {
         o->scale = 0;
         return true;
       }
       if (TakeScale<&Options::scale>(entry, v, o, e)) return true;
       // Replaces the message TakeScale has just left, which does not mention fill.
       return Fail(e, "--scale takes a whole number from 1 to 16, or fill: " + std::string(v));
     },
     .given = [](const Options& o) { return o.fill ? Given("fill") : ScaleOf<&Options::scale>(o); }},
    {.name = "--fullscreen",
     .help = "full screen (F, F11, Alt+Enter or a double click toggles)",
     .take = SetFlag<&Options::fullscreen>,
     .given = FlagOf<&Options::fullscreen>},
    {.name = "--start",
     .value = "TIME",
     .help = "show and capture from that display time on (SECONDS or M:SS.s; the frames of an unbroken run)",
     .player_value = "[PART@]TIME",
     .player_help = "start there, counted from the show's start (or from PART's)",
     .take = [](const OptionEntry&, std::string_view v, Options* o, std::string* e) {
       // The parsed result serves only as a check; the text is stored as typed, so `given` returns
       // it unchanged.
       if (!ParseStartPoint(v)) return Fail(e, "--start takes SECONDS or M:SS.s, after PART@ if need be: " + std::string(v));
       o->start = v;
       return true;
     },
     .given = TextOf<&Options::start>},
    {.name = "--duration",
     .value = "TIME",
     .help = "end after that much display time (SECONDS or M:SS.s)",
     .take = [](const OptionEntry&, std::string_view v, Options* o, std::string* e) {
       const auto ticks = ParseTime(v);
       // A text that is no time and a time of zero are refused alike.
       if (!ticks || *ticks <= 0) return Fail(e, "--duration takes SECONDS or M:SS.s, above 0: " + std::string(v));
       o->duration = v;
       return true;
     },
     .given = TextOf<&Options::duration>},
    {.name = "--data",
     .value = "DIR",
     .help = "look for data files in DIR after the current folder",
     .handed_to_parts = true,
     .take = TakePath<&Options::data_dir>,
     .given = TextOf<&Options::data_dir>},
    {.name = "--list",
     .help = "list the parts, what each shows and its length",
     .user = OptionUser::kPlayer,
     .take = SetFlag<&Options::list>,
     .given = FlagOf<&Options::list>},
    {.name = "--help",
     .short_name = "-h",
     .help = "print this help and exit",
     .take = SetFlag<&Options::help>,
     .given = FlagOf<&Options::help>},
    {.name = "--version",
     .help = "print the version and exit",
     .take = SetFlag<&Options::version>,
     .given = FlagOf<&Options::version>},
    {.name = "--serve",
     .value = "FD",
     .help = "run as a part served to a player over this socket",
     .user = OptionUser::kHidden,
     .take = [](const OptionEntry&, std::string_view v, Options* o, std::string* e) {
       std::int64_t fd;
       // Descriptor 0 is valid, so here a negative number, not 0, means "not given". The upper
       // bound keeps the cast to int exact.
       if (!ParseInt(v, 0, 1 << 30, &fd)) return Fail(e, "--serve takes a descriptor");
       o->serve_fd = static_cast<int>(fd);
       return true;
     },
     .given = [](const Options& o) { return o.serve_fd >= 0 ? Given(std::to_string(o.serve_fd)) : std::nullopt; }},
};

}  // namespace

std::span<const OptionEntry> OptionTable() { return kOptions; }

const OptionEntry* FindOption(std::string_view name) {
  // Without the test for an empty short name, an empty `name` would match the first entry that has
  // none.
  for (const OptionEntry& entry : kOptions)
    if (entry.name == name || (!entry.short_name.empty() && entry.short_name == name)) return &entry;
  return nullptr;
}

namespace {

// The edits that turn `a` into `b`: letters inserted, removed, changed, or two neighbours
// swapped (the commonest slip of the fingers).
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the cost of turning the first i letters of `a` into the first j of `b`. Row 0 and
  // column 0 stand for empty texts, where the cost is the other text's length.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // Counts a swap of neighbours as one edit where the line above would count two: "hlep" is
      // one edit from "help".
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

// Returns the full name, dashes included, of the closest option shown to this kind of user, or an
// empty view when none is near enough.
std::string_view NearestOption(std::string_view name, bool player) {
  // Compared without the dashes, so that "-record" and "record" find "--record" too.
  auto bare = [](std::string_view n) { return n.substr(std::min(n.find_first_not_of('-'), n.size())); };
  const std::string_view given = bare(name);
  // Reached with an empty text or one of dashes only, which resembles no option.
  if (given.empty()) return {};
  // A short name's slips are too many to guess at; a longer one may be one or two edits off.
  const std::size_t near_enough = given.size() <= 4 ? 1 : 2;
  std::string_view best;
  // One more than the limit, so an option exactly at the limit can still win. A tie counts only
  // once something has been found; otherwise an option one edit too far would be accepted.
  std::size_t best_distance = near_enough + 1;
  std::size_t best_edits = 0;
  for (const OptionEntry& entry : kOptions) {
    if (!entry.ShownTo(player)) continue;
    const std::string_view option = bare(entry.name);
    // Lengths further apart than the edits allowed cannot be near (nor is a long argument
    // worth comparing letter by letter); a start of the name still may be.
    const bool starts = given.size() >= 3 && option.starts_with(given);
    // The sizes are unsigned, so the smaller is taken from the larger to keep the difference from
    // wrapping round.
    if (!starts && std::max(given.size(), option.size()) - std::min(given.size(), option.size()) > near_enough) continue;
    // The start of a name (three letters at least) is as near as one slip; among options
    // equally near, the fewest edits wins ("--frame": --frames, not --frame-log).
    const std::size_t edits = EditDistance(given, option);
    // For "rec", --record needs 3 edits and --record-scale 9, but both count as distance 1 and so
    // pass the limit of 1 for short names; the edits then choose --record. An exact match keeps
    // distance 0.
    const std::size_t distance = starts ? std::min<std::size_t>(edits, 1) : edits;
    if (distance < best_distance || (distance == best_distance && !best.empty() && edits < best_edits)) {
      best = entry.name;
      best_distance = distance;
      best_edits = edits;
    }
  }
  return best;
}

}  // namespace host
