#pragma once
// The clock screens and documents read "now" from. One is injected where a date is shown or printed,
// so a test sets the day it needs; the computer's clock is the default.

#include <QDate>
#include <QDateTime>

class Horloge {
public:
    virtual ~Horloge() = default;
    virtual QDateTime maintenant() const = 0;
    QDate aujourdhui() const { return maintenant().date(); }

    // The computer's local clock.
    static const Horloge& systeme();
};

// A clock that shows the time it was given (tests, tools).
class HorlogeFixe final : public Horloge {
public:
    explicit HorlogeFixe(QDateTime t) : t_(std::move(t)) {}
    QDateTime maintenant() const override { return t_; }
    void regler(QDateTime t) { t_ = std::move(t); }

private:
    QDateTime t_;
};
