// The credits text the scroller shows: lines of 32 bytes, the line's characters and then
// tildes to its end. Lines are centred on screen, so no line is padded with spaces; a line
// of one space is an empty band between blocks. The text writes a double quotation mark
// as ^ and an apostrophe as the grave accent.
#include "epilogue/font.h"

#include <string_view>

namespace epilogue {
namespace {

// With 32-byte lines this is 31. A text of 32 characters would fill its line completely, and with
// no tilde left its last character would run straight into the first character of the next line.
constexpr int kMaxLineCharacters = kTextLineBytes - 1;  // room for at least one tilde

// Byte i of the 32-byte line holding `text`: the text, then the tildes that end it.
consteval signed char LineByte(std::string_view text, int i) {
  // LineByte is consteval, so reaching a throw is not a run-time exception: it makes the call no
  // constant expression and the build stops at the offending line. The size is that of the literal
  // without its terminating null, so 31 visible characters pass and 32 do not. The check is
  // repeated for each of the line's 32 bytes, which costs nothing in the finished program.
  if (text.size() > kMaxLineCharacters) throw "a credits line holds at most 31 characters";
  // A tilde in the text would be stored as the same byte as the padding, with nothing to tell the
  // two apart. In "a~b" the end mark would come right after the a, and the b would lie behind it.
  // Like the length check, this one stops the build.
  if (text.find('~') != std::string_view::npos) throw "a tilde would end the line early";
  // The index is compared with the length before the text is read, so no position past its end is
  // touched. For "RETRACE", 7 characters long, bytes 0 to 6 are the letters and bytes 7 to 31 are
  // 25 tildes. A line of one space becomes that space and 31 tildes, so it still takes a full 32
  // bytes like any other line.
  return static_cast<signed char>(i < static_cast<int>(text.size()) ? text[i] : '~');
}

}  // namespace

// The 32 bytes of one line, worked out while compiling.
#define CREDITS_LINE(text)                                                   \
  LineByte(text, 0), LineByte(text, 1), LineByte(text, 2), LineByte(text, 3), \
  LineByte(text, 4), LineByte(text, 5), LineByte(text, 6), LineByte(text, 7), \
  LineByte(text, 8), LineByte(text, 9), LineByte(text, 10), LineByte(text, 11), \
  LineByte(text, 12), LineByte(text, 13), LineByte(text, 14), LineByte(text, 15), \
  LineByte(text, 16), LineByte(text, 17), LineByte(text, 18), LineByte(text, 19), \
  LineByte(text, 20), LineByte(text, 21), LineByte(text, 22), LineByte(text, 23), \
  LineByte(text, 24), LineByte(text, 25), LineByte(text, 26), LineByte(text, 27), \
  LineByte(text, 28), LineByte(text, 29), LineByte(text, 30), LineByte(text, 31)

const signed char ScrollText[] = {
    CREDITS_LINE("RETRACE"),
    CREDITS_LINE(" "),
    CREDITS_LINE("a real-time show"),
    CREDITS_LINE("for the VGA in Mode X"),
    CREDITS_LINE(" "),
    CREDITS_LINE("five programs, one machine,"),
    CREDITS_LINE("one frame every retrace"),
    CREDITS_LINE(" "),
    CREDITS_LINE(" "),
    CREDITS_LINE("THE PROGRAMS"),
    CREDITS_LINE(" "),
    CREDITS_LINE("curtain"),
    CREDITS_LINE("the opening pictures,"),
    CREDITS_LINE("faded in from black"),
    CREDITS_LINE("and out again"),
    CREDITS_LINE(" "),
    CREDITS_LINE("facets"),
    CREDITS_LINE("flat-shaded polygon objects:"),
    CREDITS_LINE("a flag, a sphere, a car,"),
    CREDITS_LINE("a sword, a heart ..."),
    CREDITS_LINE("twelve scenes in all"),
    CREDITS_LINE(" "),
    CREDITS_LINE("marbles"),
    CREDITS_LINE("vector balls, every point"),
    CREDITS_LINE("one shaded sprite,"),
    CREDITS_LINE("sorted far to near"),
    CREDITS_LINE(" "),
    CREDITS_LINE("nebula"),
    CREDITS_LINE("the starfield: thirty stars"),
    CREDITS_LINE("that stream toward you,"),
    CREDITS_LINE("grey by depth"),
    CREDITS_LINE(" "),
    CREDITS_LINE("epilogue"),
    CREDITS_LINE("this scroller, one row"),
    CREDITS_LINE("of pixels at a time,"),
    CREDITS_LINE("moved by the display`s"),
    CREDITS_LINE("start address alone"),
    CREDITS_LINE(" "),
    CREDITS_LINE(" "),
    CREDITS_LINE("THE CREDITS"),
    CREDITS_LINE(" "),
    CREDITS_LINE("code"),
    CREDITS_LINE("the Retrace team"),
    CREDITS_LINE(" "),
    CREDITS_LINE("graphics & pictures"),
    CREDITS_LINE("the Retrace team"),
    CREDITS_LINE(" "),
    CREDITS_LINE("polygon and ball models"),
    CREDITS_LINE("the Retrace team"),
    CREDITS_LINE(" "),
    CREDITS_LINE("the font, drawn pixel"),
    CREDITS_LINE("by pixel"),
    CREDITS_LINE("the Retrace team"),
    CREDITS_LINE(" "),
    CREDITS_LINE("text"),
    CREDITS_LINE("the Retrace team"),
    CREDITS_LINE(" "),
    CREDITS_LINE(" "),
    CREDITS_LINE("BUILT WITH"),
    CREDITS_LINE(" "),
    CREDITS_LINE("C++20"),
    CREDITS_LINE("CMake"),
    CREDITS_LINE("GoogleTest"),
    CREDITS_LINE("SDL2"),
    CREDITS_LINE("libpng + zlib"),
    CREDITS_LINE("FFmpeg"),
    CREDITS_LINE(" "),
    CREDITS_LINE("and run on an emulated PC:"),
    CREDITS_LINE("a VGA in Mode X,"),
    CREDITS_LINE("320 x 240 in 256 colours,"),
    CREDITS_LINE("four planes, one DAC,"),
    CREDITS_LINE("paced by the vertical"),
    CREDITS_LINE("retrace at 59.94 Hz"),
    CREDITS_LINE(" "),
    CREDITS_LINE(" "),
    CREDITS_LINE("HOW IT IS DONE"),
    CREDITS_LINE(" "),
    CREDITS_LINE("16.16 fixed point for every"),
    CREDITS_LINE("frame, floats only to set up"),
    CREDITS_LINE(" "),
    CREDITS_LINE("sine and cosine tables"),
    CREDITS_LINE("in half-degree steps"),
    CREDITS_LINE(" "),
    CREDITS_LINE("two pages: draw on the"),
    CREDITS_LINE("hidden one, flip it in"),
    CREDITS_LINE("at the retrace"),
    CREDITS_LINE(" "),
    CREDITS_LINE("erase only what the page"),
    CREDITS_LINE("showed two frames ago"),
    CREDITS_LINE(" "),
    CREDITS_LINE("back faces removed, the rest"),
    CREDITS_LINE("painted from far to near"),
    CREDITS_LINE(" "),
    CREDITS_LINE("sixteen shades a colour,"),
    CREDITS_LINE("one light along the view"),
    CREDITS_LINE(" "),
    CREDITS_LINE("a palette fade is 64 steps"),
    CREDITS_LINE("of one sixty-fourth each"),
    CREDITS_LINE(" "),
    CREDITS_LINE(" "),
    CREDITS_LINE("GREETINGS"),
    CREDITS_LINE(" "),
    CREDITS_LINE("to everyone who still"),
    CREDITS_LINE("writes for the VGA"),
    CREDITS_LINE(" "),
    CREDITS_LINE("to the Mode X tweakers,"),
    CREDITS_LINE("the palette faders and"),
    CREDITS_LINE("the plane-switchers"),
    CREDITS_LINE(" "),
    CREDITS_LINE("to all who count cycles"),
    CREDITS_LINE("and still say"),
    CREDITS_LINE("^just one more frame^"),
    CREDITS_LINE(" "),
    CREDITS_LINE("to everyone who draws"),
    CREDITS_LINE("pixel by pixel"),
    CREDITS_LINE(" "),
    CREDITS_LINE("to the musicians and"),
    CREDITS_LINE("the trackers"),
    CREDITS_LINE(" "),
    CREDITS_LINE("to every party, big or"),
    CREDITS_LINE("small, and the people"),
    CREDITS_LINE("who keep them going"),
    CREDITS_LINE(" "),
    CREDITS_LINE("to the readers of code:"),
    CREDITS_LINE("it`s all in the open -"),
    CREDITS_LINE("take it apart!"),
    CREDITS_LINE(" "),
    CREDITS_LINE("to everyone who ever"),
    CREDITS_LINE("waited for a retrace"),
    CREDITS_LINE(" "),
    CREDITS_LINE("to the makers of the"),
    CREDITS_LINE("manuals we learned from"),
    CREDITS_LINE(" "),
    CREDITS_LINE("to the makers of tools"),
    CREDITS_LINE("that are free for all"),
    CREDITS_LINE(" "),
    CREDITS_LINE("and to you, for watching"),
    CREDITS_LINE(" "),
    CREDITS_LINE(" "),
    CREDITS_LINE("THANK YOU"),
    CREDITS_LINE(" "),
    CREDITS_LINE("press any key to leave"),
    CREDITS_LINE("(or wait a little)"),
    CREDITS_LINE(" "),
    CREDITS_LINE("see you at the next"),
    CREDITS_LINE("retrace"),
    CREDITS_LINE(" "),
    CREDITS_LINE(" "),
    CREDITS_LINE(" "),
    CREDITS_LINE("RETRACE"),
    CREDITS_LINE(" "),
    CREDITS_LINE(" "),
    CREDITS_LINE(" "),
};

#undef CREDITS_LINE

// An element is one byte, so the array's size in bytes divided by the bytes of a line is the
// number of lines; 96 bytes would make 3. The lines of one space count too, including the three at
// the end. The division has to stand in this file, after the array, because sizeof needs the
// complete type, whose length is known only from the initialiser above.
const int kScrollTextLines = sizeof(ScrollText) / kTextLineBytes;

// The division above drops any remainder, so a broken last line would vanish from the count
// unnoticed: 100 bytes would still give 3 lines, with 4 bytes left over. The macro spells out its
// 32 bytes by hand while the count uses kTextLineBytes, so the two have to be changed together;
// were the constant 33 and the macro left alone, lines would no longer start where the count
// assumes.
static_assert(sizeof(ScrollText) % kTextLineBytes == 0);

}  // namespace epilogue
