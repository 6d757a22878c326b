// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#include "dsp/spectral/stop_check.h"

namespace korvani::dsp {
namespace {

// Each thread keeps a pointer to its innermost scope's question; a scope saves the previous
// pointer and restores it when destroyed, so nested scopes must end in reverse order.
thread_local const std::function<bool()>* current = nullptr;

}  // namespace

StopScope::StopScope(std::function<bool()> stopRequested) : stopRequested_(std::move(stopRequested)), outer_(current) {
    current = &stopRequested_;
}

StopScope::~StopScope() { current = outer_; }

void throwIfStopped() {
    if (current != nullptr && (*current)()) throw Stopped();
}

}  // namespace korvani::dsp
