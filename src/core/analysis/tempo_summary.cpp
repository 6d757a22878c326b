// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/tempo_summary.h"

#include "core/base/rounding.h"
#include "core/analysis/tempo_sections.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvani {
namespace {

// Reduces per-section tempos to one tempo by clustering. Unusable tempos are dropped, then each
// remaining section acts as a seed: all tempos are moved to its octave and those close to a common
// centre become members. The best-ranked cluster supplies the tempo, the inliers, and the
// agreement and spread figures. The second method's sections run through the same clustering, and
// their centre is then compared with the raw tempo.
double confidenceOf(const BeatTrackerSection& section) {
    return std::isnan(section.confidence) ? 0.0 : section.confidence;
}

// The relative part takes over above 120 BPM: 100 allows 0.6, 160 allows 0.8.
double tolerance(double centre) { return std::max(0.6, centre * 0.005); }

// Both aligned and members refer to positions in the same list of valid sections, so that list
// must keep its order while a candidate is in use.
struct Candidate {
    std::size_t seed = 0;
    std::vector<double> aligned;       // every valid tempo aligned to the seed
    std::vector<std::size_t> members;  // indices into the valid results
    double centre = 0;
    double spread = 0;
    double confidence = 0;
};

std::vector<std::size_t> within(const std::vector<double>& aligned, double centre) {
    std::vector<std::size_t> members;
    const double tol = tolerance(centre);
    for (std::size_t i = 0; i < aligned.size(); ++i)
        if (std::fabs(aligned[i] - centre) <= tol) members.push_back(i);
    return members;
}

double medianOf(const std::vector<double>& aligned, const std::vector<std::size_t>& members) {
    std::vector<double> values;
    for (std::size_t i : members) values.push_back(aligned[i]);
    return median(std::move(values));
}

Candidate clusterAround(const std::vector<BeatTrackerSection>& valid, std::size_t seed) {
    Candidate c;
    c.seed = seed;
    const double seedBpm = valid[seed].bpm;
    for (const BeatTrackerSection& section : valid) c.aligned.push_back(alignTempo(section.bpm, seedBpm));
    double centre = seedBpm;
    auto members = within(c.aligned, centre);
    centre = medianOf(c.aligned, members);
    c.members = within(c.aligned, centre);
    c.centre = medianOf(c.aligned, c.members);
    if (!c.members.empty()) {
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        for (std::size_t i : c.members) {
            low = std::min(low, c.aligned[i]);
            high = std::max(high, c.aligned[i]);
            // Negative confidences count as 0, so an extra member cannot lower the cluster's sum.
            c.confidence += std::max(0.0, confidenceOf(valid[i]));
        }
        c.spread = high - low;
    }
    return c;
}

// True when `a` ranks before `b`; ties that survive every test keep the earlier seed.
bool ranksBefore(const Candidate& a, const Candidate& b, double rawMedian) {
    if (a.members.size() != b.members.size()) return a.members.size() > b.members.size();
    if (a.confidence != b.confidence) return a.confidence > b.confidence;
    if (a.spread != b.spread) return a.spread < b.spread;
    const double da = std::fabs(a.centre - rawMedian);
    const double db = std::fabs(b.centre - rawMedian);
    if (da != db) return da < db;
    return a.seed < b.seed;
}

}  // namespace

TempoSectionSummary summarizeTempoSections(const std::vector<BeatTrackerSection>& results) {
    TempoSectionSummary summary;
    std::vector<BeatTrackerSection> valid;
    for (const BeatTrackerSection& section : results)
        if (isValidTempo(section.bpm)) valid.push_back(section);
    if (valid.empty()) return summary;

    std::vector<double> tempos;
    for (const BeatTrackerSection& section : valid) tempos.push_back(section.bpm);
    // Taken from the tempos as measured, before octave alignment, so it can settle the octave. For
    // 128, 64 and 64, each seed gathers all three with equal confidence and no spread; the median
    // 64 makes the centre 64 win over 128.
    const double rawMedian = median(tempos);

    Candidate winner = clusterAround(valid, 0);
    for (std::size_t seed = 1; seed < valid.size(); ++seed) {
        Candidate candidate = clusterAround(valid, seed);
        if (ranksBefore(candidate, winner, rawMedian)) winner = std::move(candidate);
    }

    const auto members = static_cast<int>(winner.members.size());
    const auto count = static_cast<int>(valid.size());
    const double agreement = static_cast<double>(members) / count;
    // A single valid section counts as consensus, since min(2, 1) asks for one member and its
    // spread is 0. With more sections at least two must agree.
    const bool consensus = members >= std::min(2, count) && agreement >= 2.0 / 3.0 &&
                           winner.spread <= std::max(1.0, winner.centre * 0.008);
    // Covers outliers too, in the winner's octave, so a section that merely reported half the
    // tempo does not widen the range.
    const auto [low, high] = std::minmax_element(winner.aligned.begin(), winner.aligned.end());
    const double overall = *high - *low;

    double bestConfidence = 0;
    for (std::size_t i : winner.members) {
        summary.inliers.push_back(valid[i]);
        bestConfidence = std::max(bestConfidence, confidenceOf(valid[i]));
    }
    for (std::size_t i = 0; i < valid.size(); ++i) {
        const bool inlier = std::find(winner.members.begin(), winner.members.end(), i) != winner.members.end();
        summary.sectionResults.push_back({valid[i].bpm, winner.aligned[i], confidenceOf(valid[i]), inlier,
                                          valid[i].start, valid[i].end});
    }
    summary.bpm = winner.centre;
    summary.tempoConfidence = bestConfidence;
    summary.tempoSectionConsensus = consensus;
    summary.tempoSectionAgreement = agreement;
    summary.tempoSectionMatches = members;
    summary.tempoSectionCount = count;
    summary.tempoOutlierCount = count - members;
    summary.tempoOverallSpread = overall;
    // Without consensus the cluster's own spread would hide the disagreement, so the range over
    // all sections is reported instead.
    summary.spread = consensus ? winner.spread : overall;
    summary.tempoVariable = !consensus && overall > 2;
    return summary;
}

SecondMethodTempo secondMethodConsensus(const std::vector<SecondMethodSection>& results, double rawBpm) {
    std::vector<BeatTrackerSection> sections;
    // The confidence is set to 0 throughout, so clusters tie on it and are ranked by size and then
    // by spread.
    for (const SecondMethodSection& r : results) sections.push_back({r.bpm, 0.0, r.start, r.end, {}});
    const TempoSectionSummary summary = summarizeTempoSections(sections);

    SecondMethodTempo tempo;
    // The clustering settles on an octave of its own, so the centre is moved once more: 64 against
    // a raw 128 becomes 128, with a difference of 0.
    tempo.percivalRaw = summary.bpm == 0 ? 0.0 : alignTempo(summary.bpm, rawBpm);
    tempo.tempoDifference = tempo.percivalRaw != 0 ? std::fabs(tempo.percivalRaw - rawBpm)
                                                   : std::numeric_limits<double>::infinity();
    // The relative limit exceeds 0.35 above roughly 117 BPM; at 140 it allows 0.42.
    tempo.tempoConsensus = tempo.tempoDifference <= std::max(0.35, rawBpm * 0.003);
    tempo.percivalBpm = tempo.percivalRaw != 0 ? roundHalfUp(tempo.percivalRaw) : 0.0;
    return tempo;
}

}  // namespace korvani
