/*
 * Supplies the default clock, one stateless object built on first use and then shared.
 */
#include "core/utils/horloge.h"

namespace {
class HorlogeSysteme final : public Horloge {
public:
    QDateTime maintenant() const override { return QDateTime::currentDateTime(); }
};
}  // namespace

const Horloge& Horloge::systeme() {
    static const HorlogeSysteme h;
    return h;
}
