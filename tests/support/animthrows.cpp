// Throwing and base-running sequences of the match bank: every throw runs a few frames past its
// release, the slides are long enough for their contact windows, and moving ones travel.
#include <utility>
#include <vector>

#include "tests/support/animwriter.h"

namespace animwriter {

void addThrowingSequences(std::vector<Sequence>& seqs) {
    // Throw animation and its release frame.
    const std::pair<int, int> throws[] = {{79, 14}, {80, 23}, {81, 21}, {82, 29}, {83, 24},
                                          {84, 21}, {85, 12}, {86, 9},  {88, 18}, {89, 13},
                                          {90, 14}, {91, 14}, {92, 18}, {93, 18}, {155, 41}};
    // A throw may not be interrupted: the holder decides again only once it has let go.
    for (const auto& [id, release] : throws) {
        seqs[id] = timedSequence(static_cast<uint16_t>(release + 8), 600);
        seqs[id].flags = kLockedSequence;
    }
    for (int id : {44, 87, 158}) seqs[id] = timedSequence(10, 600);  // after a throw
    seqs[39] = timedSequence(10, 600, {}, 0, 96);                    // first lead step
    seqs[57] = timedSequence(8, 600, {}, 0, 48);                     // shuffle out
    seqs[55] = timedSequence(8, 600, {}, 0, -48);                    // shuffle back
    seqs[56] = timedSequence(8, 300);                                // lead stance
    seqs[54] = timedSequence(8, 600);                                // stop
    seqs[53] = timedSequence(24, 600, {}, 0, 640);                   // head-first slide or dive back
    seqs[52] = timedSequence(26, 600, {}, 0, 800);                   // feet-first slide
    seqs[51] = timedSequence(12, 600);                               // getting up
    seqs[41] = timedSequence(10, 600, {}, 0, 64);                    // turns from the lead to run
    seqs[43] = timedSequence(10, 600, {}, 0, 64);
    seqs[96] = timedSequence(10, 600);
    seqs[106] = timedSequence(8, 300);
}

}  // namespace animwriter
