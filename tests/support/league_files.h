#pragma once
// Writers for the league's data files (zplayers.att, topten.bin, zlc_vrhp.dat, zlcrhpdh.dat)
// and an invented sample league built with them. Tests and the sample-data builder share them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/league/fileio.h"
#include "game/league/league.h"
#include "game/league/roster.h"

namespace league_files {

using Bytes = std::vector<uint8_t>;

// zplayers.att: the count of full records, the full records, then the first 220 bytes of the rest.
Bytes write_player_file(const std::vector<PlayerAttributes>& players, int32_t fullCount);

// One invented player of the sample league (names, body, ratings, pitches, base statistics).
PlayerAttributes sample_player(int32_t id);
std::vector<PlayerAttributes> sample_players();
// The sample file: every pitcher (0..368) has a full record, the rest short ones.
Bytes sample_player_file();

void set_name(PlayerAttributes& a, const char* first, const char* last);

// topten.bin: ten derby entries then ten target entries.
Bytes write_topten(const DerbyEntry derby[10], const TargetEntry target[10]);

// The default line-up files: one 54-byte entry per team from team 0.
Bytes write_lineup_file(const std::vector<MatchLineup>& teams);
// Line-ups of the sample league for teams 0..39 (without or with designated hitter).
std::vector<MatchLineup> sample_lineups(bool withDH);

// Files served from memory through the league's file loader while the object lives.
class MemoryFiles {
  public:
    MemoryFiles();
    ~MemoryFiles();
    MemoryFiles(const MemoryFiles&) = delete;
    MemoryFiles& operator=(const MemoryFiles&) = delete;
    void put(const std::string& name, Bytes data);
    void remove(const std::string& name);
    int loads() const { return loads_; }
    int outstanding() const { return outstanding_; }
    int quietAsks() const { return quiet_; }  // loads asked for as optional
    // The sample league's four files.
    void put_sample_league();

  private:
    static uint8_t* load(const char* name, int32_t* size, int required);
    static void release(uint8_t* block);
    std::map<std::string, Bytes> files_;
    int loads_ = 0;
    int outstanding_ = 0;
    int quiet_ = 0;
};

}  // namespace league_files
