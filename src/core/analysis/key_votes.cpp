// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "core/analysis/key_votes.h"

#include "core/analysis/key_names.h"

#include <algorithm>
#include <cmath>

namespace korvani {
namespace {

// Turns key-detector estimates into one weighted vote. Estimates are reduced to canonical names,
// and those without a name or without a finite, positive strength and weight are dropped. The rest
// are tallied per name and sorted, and the leader is then measured against all kept estimates to
// give agreement, strength and margin. The key is filled in only if that strength is high enough.
bool positive(double value) { return std::isfinite(value) && value > 0; }

struct Vote {
    QString name;
    double vote = 0;
};

}  // namespace

QString estimateName(const KeyEstimate& estimate) {
    if (!estimate.name.isEmpty()) return canonicalKey(estimate.name);
    QString name = estimate.key;
    if (estimate.scale == QLatin1String("minor")) name += QStringLiteral(" Minor");
    else if (estimate.scale == QLatin1String("major")) name += QStringLiteral(" Major");
    return canonicalKey(name);
}

KeySummary summarizeKeys(const std::vector<KeyEstimate>& estimates) {
    struct Kept {
        QString name;
        double strength;
        double weight;
    };
    std::vector<Kept> kept;
    for (const KeyEstimate& e : estimates) {
        const QString name = estimateName(e);
        // Kept weights are above zero, so the divisions by totalWeight and supportWeight below
        // cannot divide by zero.
        if (!name.isEmpty() && positive(e.strength) && positive(e.weight)) kept.push_back({name, e.strength, e.weight});
    }

    std::vector<Vote> votes;
    for (const Kept& k : kept) {
        auto it = std::find_if(votes.begin(), votes.end(), [&](const Vote& v) { return v.name == k.name; });
        if (it == votes.end()) votes.push_back({k.name, k.strength * k.weight});
        else it->vote += k.strength * k.weight;
    }
    // Names are unique in votes, so the name test settles ties completely and the order does not
    // depend on the input order.
    std::sort(votes.begin(), votes.end(), [](const Vote& a, const Vote& b) {
        if (a.vote != b.vote) return a.vote > b.vote;
        return a.name < b.name;
    });

    KeySummary summary;
    if (votes.empty()) return summary;
    summary.keyCandidate = votes.front().name;

    double totalWeight = 0;
    double supportWeight = 0;
    double supportStrength = 0;
    for (const Kept& k : kept) {
        totalWeight += k.weight;
        if (k.name == summary.keyCandidate) {
            supportWeight += k.weight;
            supportStrength += k.strength * k.weight;
        }
    }
    summary.keyAgreement = supportWeight / totalWeight;
    summary.keyStrength = supportStrength / supportWeight;
    const double first = votes.front().vote;
    const double second = votes.size() > 1 ? votes[1].vote : 0.0;
    // For C Major at 0.8 × 10 and A Minor at 0.6 × 10, the margin is (8 - 6) / 8 = 0.25 and the
    // agreement 10 / 20 = 0.5. With strength 0.8 this is not ambiguous, as the limits below are
    // strict.
    summary.keyMargin = (first - second) / first;
    summary.keyAmbiguous = summary.keyAgreement < 0.5 || summary.keyStrength < 0.5 || summary.keyMargin < 0.1;
    if (summary.keyStrength >= kMinKeyStrength) summary.key = summary.keyCandidate;
    // When the candidate was too weak to become the key, summary.key is empty and the candidate
    // itself heads the alternatives.
    for (const Vote& v : votes) {
        if (v.name == summary.key) continue;
        summary.alternatives << v.name;
        if (summary.alternatives.size() == 3) break;
    }
    return summary;
}

}  // namespace korvani
