#pragma once

#include <QDateTime>
#include <random>

// Time and chance come in from outside, so that tests choose them.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void seed(quint64 value) = 0;
    // A value from 0 up to but not including 1.
    virtual double next() = 0;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class SystemRandom : public RandomSource {
public:
    void seed(quint64 value) override { m_engine.seed(value); }
    double next() override {
        // generate_canonical may round up to 1 on some libraries; keep the half-open range.
        const double r = std::generate_canonical<double, 53>(m_engine);
        return r < 1.0 ? r : 0.0;
    }

private:
    std::mt19937_64 m_engine{5489u};
};
