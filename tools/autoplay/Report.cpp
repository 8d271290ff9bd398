/*
 * Sums the runs up by pack, level and strategy, then writes those sums as a Markdown table and a
 * Cairo plot; the CSV bypasses the sums and gets one row per run. The two checks also read the raw
 * runs and return messages, so an empty list means that nothing was found. Packs are numbered from
 * 1 in a run but levels from 0, so lookups add one to a pack's index and printed text adds one to
 * a level.
 */
#include "tools/autoplay/Report.h"

#include <cairo.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

namespace autoplay {

namespace {

// Sums over the runs of one key, not means; the writers divide by runs when they print or plot.
struct Tally {
  int runs = 0, wins = 0;
  double score = 0, bars = 0, total = 0;
};

using Key = std::tuple<int, int, std::string>;  // pack, level, strategy

std::map<Key, Tally> Tallies(const std::vector<Run>& runs) {
  std::map<Key, Tally> out;
  for (const Run& r : runs) {
    // The first run of a key creates its zeroed tally, so a tally that exists has at least one run
    // and can be divided by.
    Tally& t = out[{r.pack, r.level, r.strategy}];
    ++t.runs;
    t.wins += r.result.won;
    t.score += r.result.score;
    // Gold and silver bars are pooled into one figure here; only the CSV keeps them apart.
    t.bars += r.result.goldLeft + r.result.silverLeft;
    t.total += r.result.goldTotal + r.result.silverTotal;
  }
  return out;
}

// Each strategy keeps its line colour whichever strategies a plot shows.
void StrategyColour(cairo_t* cr, const std::string& strategy) {
  static const std::map<std::string, std::array<double, 3>> colours = {{"idle", {0.55, 0.55, 0.55}},
                                                                       {"casual", {0.90, 0.55, 0.10}},
                                                                       {"skilled", {0.15, 0.60, 0.25}},
                                                                       {"tutor", {0.20, 0.35, 0.80}}};
  const auto it = colours.find(strategy);
  // A strategy missing from the table is drawn in black.
  const std::array<double, 3> c = it != colours.end() ? it->second : std::array<double, 3>{0, 0, 0};
  cairo_set_source_rgb(cr, c[0], c[1], c[2]);
}

// Draws one panel per pack, top to bottom, on a single image. Within a panel the shading and grid
// come first, so that the frame, lines and dots lie over them.
bool WritePlot(const std::string& path, const std::vector<PackInfo>& packs, const std::vector<std::string>& strategies,
               const std::map<Key, Tally>& tallies) {
  // Each pack's panel, with its title above and its level axis below.
  const int panelH = 300, width = 1000, top = 80, gap = 90;
  // The last panel needs no gap after it, only 50 pixels for its axis. Two packs give 80 + 2 * 390
  // - 90 + 50 = 820.
  const int height = top + static_cast<int>(packs.size()) * (panelH + gap) - gap + 50;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 16);
  cairo_set_source_rgb(cr, 0, 0, 0);
  int seeds = 0;
  // The heading shows the largest number of runs behind any one point; with no runs it says 0
  // seeds.
  for (const auto& [key, t] : tallies) seeds = std::max(seeds, t.runs);
  cairo_move_to(cr, 90, 30);
  const std::string heading = "Win rate by level (" + std::to_string(seeds) + (seeds == 1 ? " seed)" : " seeds)");
  cairo_show_text(cr, heading.c_str());
  // Legend.
  double lx = 380;
  for (size_t s = 0; s < strategies.size(); ++s) {
    StrategyColour(cr, strategies[s]);
    cairo_rectangle(cr, lx, 22, 24, 4);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, lx + 30, 30);
    cairo_show_text(cr, strategies[s].c_str());
    lx += 130;
  }
  cairo_set_font_size(cr, 12);
  for (size_t p = 0; p < packs.size(); ++p) {
    const double x0 = 90, x1 = width - 30, y0 = top + p * static_cast<double>(panelH + gap), y1 = y0 + panelH;
    // A pack without levels still gets a panel with a single tick.
    const int n = std::max(packs[p].levels, 1);
    // Spreads the levels from edge to edge: of 21 levels, index 0 falls at 90, index 10 at 530 and
    // index 20 at 970. A lone level sits in the middle, which also avoids dividing by zero.
    auto px = [&](int level) { return x0 + (x1 - x0) * (n > 1 ? level / (n - 1.0) : 0.5); };
    // Cairo's y grows downwards, so a rate of 1 is at the top, y0, and 0 at the bottom, y1.
    auto py = [&](double rate) { return y1 - (y1 - y0) * rate; };
    // The tutorial's levels.
    if (n > 10) {
      cairo_set_source_rgb(cr, 0.93, 0.96, 1.0);
      // The shading ends halfway between the tenth and eleventh levels, so it needs an eleventh to
      // exist. With 21 levels that is 508, between 486 and 530.
      cairo_rectangle(cr, x0, y0, px(9) + (px(10) - px(9)) / 2 - x0, y1 - y0);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 0.45, 0.55, 0.7);
      cairo_move_to(cr, x0 + 6, y1 - 8);
      cairo_show_text(cr, "tutorial");
    }
    cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
    for (int q = 0; q <= 4; ++q) {
      cairo_move_to(cr, x0, py(q / 4.0));
      cairo_line_to(cr, x1, py(q / 4.0));
    }
    // Set again for each panel, because the strategy lines of the panel before leave the width at
    // 2.5.
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (int q = 0; q <= 4; ++q) {
      char label[16];
      std::snprintf(label, sizeof label, "%d%%", q * 25);
      cairo_text_extents_t e;
      cairo_text_extents(cr, label, &e);
      // Subtracting the text's advance right-aligns the labels, each ending 8 pixels left of the
      // axis.
      cairo_move_to(cr, x0 - 8 - e.x_advance, py(q / 4.0) + 4);
      cairo_show_text(cr, label);
    }
    // The value axis, written upwards beside its ticks.
    cairo_save(cr);
    // The position is set before the turn, while coordinates still mean unrotated pixels; Cairo
    // keeps the point in place when the axes rotate.
    cairo_move_to(cr, 30, (y0 + y1) / 2 + 24);
    cairo_rotate(cr, -1.5708);
    cairo_show_text(cr, "win rate");
    cairo_restore(cr);
    for (int l = 0; l < n; ++l) {
      char label[16];
      std::snprintf(label, sizeof label, "%d", l + 1);
      cairo_text_extents_t e;
      cairo_text_extents(cr, label, &e);
      cairo_move_to(cr, px(l) - e.x_advance / 2, y1 + 18);
      cairo_show_text(cr, label);
    }
    cairo_move_to(cr, (x0 + x1) / 2 - 14, y1 + 38);
    cairo_show_text(cr, "level");
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 14);
    cairo_move_to(cr, x0, y0 - 12);
    const std::string title = "Pack " + std::to_string(p + 1) + ": " + packs[p].name;
    cairo_show_text(cr, title.c_str());
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_stroke(cr);
    for (size_t s = 0; s < strategies.size(); ++s) {
      StrategyColour(cr, strategies[s]);
      cairo_set_line_width(cr, 2.5);
      std::vector<std::pair<double, double>> points;
      for (int l = 0; l < n; ++l) {
        auto it = tallies.find({static_cast<int>(p + 1), l, strategies[s]});
        // A level without runs gives no point, and the line joins its neighbours directly.
        if (it == tallies.end() || it->second.runs == 0) continue;
        // Lines a little apart so that equal rates stay visible.
        const double rate = static_cast<double>(it->second.wins) / it->second.runs;
        // The first strategy is shifted 2.5 pixels up, the second not at all, the third 2.5 down.
        points.push_back({px(l), py(rate) + (static_cast<double>(s) - 1.0) * 2.5});
      }
      for (size_t i = 0; i < points.size(); ++i)
        (i ? cairo_line_to : cairo_move_to)(cr, points[i].first, points[i].second);
      cairo_stroke(cr);
      // The dots also make a lone point visible, which the line alone would not.
      for (const auto& [x, y] : points) {
        cairo_arc(cr, x, y, 3.5, 0, 6.2832);
        cairo_fill(cr);
      }
    }
  }
  cairo_destroy(cr);
  // The surface outlives the context that drew on it and must be destroyed only after the PNG is
  // written.
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace

// Builds both texts in memory first, then tries every file even after one fails, so a single bad
// file does not cost the others.
bool WriteReport(const std::string& folder, const std::vector<PackInfo>& packs,
                 const std::vector<std::string>& strategies, const std::vector<Run>& runs) {
  const std::map<Key, Tally> tallies = Tallies(runs);
  std::ostringstream md, csv;
  md << "# Automatic player: every level of every pack\n\n"
     << "Per strategy: levels won of the seeds played, mean score, mean bars left of the bars the level has.\n\n";
  csv << "pack,level,strategy,seed,won,score,gold_left,gold_total,silver_left,silver_total,time_left\n";
  for (const Run& r : runs)
    csv << r.pack << ',' << r.level + 1 << ',' << r.strategy << ',' << r.seed << ',' << r.result.won << ','
        << r.result.score << ',' << r.result.goldLeft << ',' << r.result.goldTotal << ',' << r.result.silverLeft << ','
        << r.result.silverTotal << ',' << r.result.timeLeft << '\n';
  for (size_t p = 0; p < packs.size(); ++p) {
    md << "## Pack " << p + 1 << ": " << packs[p].name << "\n\n| level |";
    for (const std::string& s : strategies) md << ' ' << s << " won | score | bars left |";
    md << "\n|---|";
    // Three columns per strategy, matching the header row above.
    for (size_t s = 0; s < strategies.size(); ++s) md << "---|---|---|";
    md << '\n';
    for (int l = 0; l < packs[p].levels; ++l) {
      md << "| " << l + 1 << " |";
      for (const std::string& s : strategies) {
        auto it = tallies.find({static_cast<int>(p + 1), l, s});
        if (it == tallies.end()) {
          // Three empty cells keep the strategies after this one under their own headings.
          md << " | | |";
          continue;
        }
        const Tally& t = it->second;
        char cell[96];
        // Two wins in three runs, scores adding up to 3000 and 15 bars left of 18 print as 2/3,
        // 1000 and 5.0/6.
        std::snprintf(cell, sizeof cell, " %d/%d | %.0f | %.1f/%.0f |", t.wins, t.runs, t.score / t.runs,
                      t.bars / t.runs, t.total / t.runs);
        md << cell;
      }
      md << '\n';
    }
    md << '\n';
  }
  bool ok = true;
  for (const auto& [name, text] :
       {std::pair<std::string, std::string>{"levels.md", md.str()}, {"levels.csv", csv.str()}}) {
    // Binary mode keeps line ends as plain newlines on Windows too.
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out << text;
    if (!out) {
      std::fprintf(stderr, "bm_autoplay: cannot write %s/%s\n", folder.c_str(), name.c_str());
      ok = false;
    }
  }
  if (!WritePlot(folder + "/curve.png", packs, strategies, tallies)) {
    std::fprintf(stderr, "bm_autoplay: cannot write %s/curve.png\n", folder.c_str());
    ok = false;
  }
  return ok;
}

// A run yields at most one message: one that did not finish is reported for that alone, not also
// as a loss. Casual and tutor runs are judged only on finishing.
std::vector<std::string> CheckRuns(const std::vector<Run>& runs) {
  std::vector<std::string> problems;
  for (const Run& r : runs) {
    const std::string where = "pack " + std::to_string(r.pack) + " level " + std::to_string(r.level + 1) + " seed " +
                              std::to_string(r.seed) + ": ";
    if (!r.result.played)
      problems.push_back(where + r.strategy + " did not finish (" + r.result.error + ")");
    else if (r.strategy == "skilled" && !r.result.won)
      problems.push_back(where + "the skilled player lost");
    else if (r.strategy == "idle" && r.level >= 3 && r.result.won)
      problems.push_back(where + "the idle player won without a click");
  }
  return problems;
}

// Merges the hint bits of all strategies and seeds per pack and level, so a hint counts if any one
// run showed it. Levels without a run have no entry and are not checked. For level index 3, which
// needs hints 3, 4 and 5, a mask of 24 holds bits 3 and 4, so hint 5 is reported.
std::vector<std::string> CheckHints(const std::vector<Run>& runs) {
  // The hints each tutorial level shows, by level index.
  static const std::vector<int> kHintsOfLevel[10] = {
      {0, 1, 2}, {2}, {7}, {3, 4, 5}, {6}, {8}, {9, 10}, {10}, {11, 12, 13, 14, 15}, {12, 13, 14, 15}};
  std::map<std::pair<int, int>, uint32_t> seen;
  for (const Run& r : runs)
    if (r.level < 10) seen[{r.pack, r.level}] |= r.result.hintsSeen;
  std::vector<std::string> problems;
  for (const auto& [where, mask] : seen)
    for (int hint : kHintsOfLevel[where.second])
      if (!((mask >> hint) & 1u))
        problems.push_back("pack " + std::to_string(where.first) + " level " + std::to_string(where.second + 1) +
                           ": hint " + std::to_string(hint) + " never showed");
  return problems;
}

}  // namespace autoplay
