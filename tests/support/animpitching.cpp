// The pitcher's, the umpires' and the celebrating players' sequences of the match set.
#include "tests/support/animwriter.h"

namespace animwriter {

void addPitchingSequences(std::vector<Sequence>& seqs) {
    // Sets, starts, idles and the follow-through end on their last frame; the walk back
    // keeps its ground travel.
    for (int id = 113; id <= 146; ++id)
        if (id != 145) seqs[id] = timedSequence(10, 600);
    seqs[151] = timedSequence(8, 600);  // the new pitcher's step onto the rubber
    for (int id = 95; id <= 97; ++id) seqs[id] = timedSequence(10, 600);  // fidgets
    seqs[58] = timedSequence(16, 600, {}, 0, 160);  // the one scoring celebration of the default bank
}

void addPitchingBanks(std::map<std::string, std::vector<uint8_t>>& files) {
    std::vector<Sequence> strikeouts(11, timedSequence(12, 600));
    std::vector<Sequence> scoring(4, timedSequence(16, 600, {}, 0, 160));
    std::vector<Sequence> walkUps(3, timedSequence(16, 300, {}, 0, 320));
    files["yP_SOUT1.mot"] = writeBank(strikeouts);
    files["yB_HPLT1.mot"] = writeBank(scoring);
    files["yB_HRCI.mot"] = writeBank(walkUps);
}

}  // namespace animwriter
