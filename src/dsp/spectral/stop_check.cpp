// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later
#include "dsp/spectral/stop_check.h"

namespace korvani::dsp {
namespace {

thread_local const std::stop_token* current = nullptr;

}  // namespace

StopScope::StopScope(std::stop_token stop) : stop_(std::move(stop)), outer_(current) { current = &stop_; }

StopScope::~StopScope() { current = outer_; }

void throwIfStopped() {
    if (current != nullptr && current->stop_requested()) throw Stopped();
}

}  // namespace korvani::dsp
