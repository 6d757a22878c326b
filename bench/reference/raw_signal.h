#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>
#include <vector>

namespace korvani::reference {

// A signal as both sides of a comparison read it: raw float32 samples, native byte order
// (mono 44100 Hz for the corpus). Empty when the file cannot be read.
inline std::vector<float> readF32(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    std::vector<float> samples(static_cast<std::size_t>(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

}  // namespace korvani::reference
