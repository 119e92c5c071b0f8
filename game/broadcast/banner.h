#pragma once
// Banners: big three-dimensional capital letters that fly into the middle of the screen at
// the big moments, hold and leave. One banner shows at a time; a vertical bar in a text
// separates its two lines. The scene renderer runs the active banner once per frame.
#include <cstdint>

constexpr int32_t BANNER_IDS = 15;
constexpr int32_t BANNER_MAXLETTERS = 32;
constexpr int32_t BANNER_DEPTHSTEPS = 33;
constexpr int32_t BANNER_REST = 0x3A00;       // resting depth of the big banner and the near fly-in
constexpr int32_t BANNER_FLYINREST = 0x7880;  // resting depth of the fly-in
extern const int32_t BANNER_DepthTable[BANNER_DEPTHSTEPS];

enum : uint8_t {
    BANNER_SCATTER = 1,
    BANNER_SPIN = 2,
    BANNER_SLIDE = 3,
    BANNER_GHOST = 4,
};

using BannerRenderer = int32_t (*)();
// Fills the colours (0x00RRGGBB) of the four corners of letter number `letter`.
using BannerColours = void (*)(int32_t letter, uint32_t* corners);

struct BannerLetter {
    char character;
    int16_t x, y;  // model units, y upward; the letter hangs down from y
};

struct BannerState {
    int32_t id = -1;  // -1 none
    BannerRenderer renderer = nullptr;
    BannerColours colours = nullptr;
    uint8_t style = 0, exitVariant = 0, echo = 0, near = 0;
    int32_t count = 0;  // letters
    int32_t split = 0;  // index of the second line's first letter, 0 with one line
    int32_t width = 0;  // of the wider line
    BannerLetter letters[BANNER_MAXLETTERS]{};
    int16_t scatter[BANNER_MAXLETTERS][2]{};  // start offsets of the scatter style
    bool scattered = false;
    int32_t flyDepth = BANNER_FLYINREST;  // the fly-in's banner depth, kept between frames
    int32_t derbyTarget = -1;             // target distance for the next distance banner, -1 none
};
extern BannerState BANNER_State;

// Starts banner id (0..14): nothing while one runs; any other id clears the state.
void BANNER_Show(int32_t id);
int BANNER_IsRunning();
// Runs the active banner's renderer for this frame; 1 when it has just finished.
int32_t BANNER_Run();
// No banner (with the scene).
void BANNER_Reset();
void BANNER_PrepareDerbyTarget();

void BANNER_Layout(const char* text, int32_t wide);
int32_t BANNER_RenderBig();
int32_t BANNER_RenderFlyIn();
// colours: four corner colours (0x00RRGGBB); alpha 0xFF, or 0x80 translucent.
void BANNER_DrawLetter(char character, int32_t letter, int32_t x, int32_t y, int32_t xOffset, int32_t yOffset,
                       int32_t depth, int32_t spin, const uint32_t* colours, int32_t translucent);

// Glyph and texture page of a character (part-texture entries); 0 when it has none.
int BANNER_GlyphFor(char character, int32_t* glyph, int32_t* page);
// Glyph size in pixels; 0 when the glyph has no shape.
int BANNER_GlyphSize(int32_t glyph, int32_t* width, int32_t* height);
// The name a banner shows for a team, in capitals where the game texts give them.
const char* BANNER_TeamName(int32_t team);
// "VISITORS 3|HOME 2" of the match now.
void BANNER_FormatScore(char* out, int32_t size);
// The text banner id shows now ("" for a contest-only banner outside the contest).
void BANNER_FormatText(int32_t id, char* out, int32_t size);

void BANNER_ColourLines(int32_t letter, uint32_t* corners);
void BANNER_ColourFlashing(int32_t letter, uint32_t* corners);
void BANNER_ColourDigits(int32_t letter, uint32_t* corners);
void BANNER_ColourWhiteYellow(int32_t letter, uint32_t* corners);
void BANNER_ColourYellowWhite(int32_t letter, uint32_t* corners);

// Tests only: told every letter drawn (null: nobody).
struct BannerLetterDraw {
    char character;
    int32_t letter, x, y, xOffset, yOffset, depth, spin;
    uint32_t colour;  // corner 0
    int32_t translucent;
};
void BANNER_SetLetterObserverForTest(void (*observer)(const BannerLetterDraw&));
