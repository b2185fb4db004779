#include "screens/shared/widgets/barre_periode.h"

#include "screens/shared/widgets/champ_date.h"
#include "screens/shared/widgets/rangee_fluide.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

// The gap between the two fields, as between the other pieces of the filter bars.
constexpr int kEspace = 10;

}  // namespace

BarrePeriode::BarrePeriode(std::optional<QDate> du, std::optional<QDate> au, QWidget* parent, OptionsPeriode options)
    : QWidget(parent) {
    setObjectName(QStringLiteral("barrePeriode"));
    // Never wider than the two fields: the spare width of a row stays the row's.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    const auto champ = [&](const QString& libelle, const char* nom, const QString& nomBoite) {
        auto* c = new ChampDate(options.facultative ? QString() : libelle, QDate(), this);
        c->setObjectName(QString::fromLatin1(nom));
        if (!nomBoite.isEmpty()) c->bouton()->setObjectName(nomBoite);
        if (options.facultative) c->definirSansDate(libelle);
        if (options.facultative && options.effacable) c->definirEffacable();
        return c;
    };
    champDu_ = champ(QStringLiteral("Du"), "champDu", options.nomDu);
    champAu_ = champ(QStringLiteral("Au"), "champAu", options.nomAu);
    // Each field at its own width: folded, "Du" does not stretch over the width "Au" leaves.
    for (ChampDate* c : {champDu_, champAu_}) c->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    if (options.repliable) {
        disposition_ = new DeuxRangs(this, champDu_, champAu_, kEspace, {});
        disposition_->itemAt(0)->setAlignment(Qt::AlignLeft);
    } else {
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(kEspace);
        h->addWidget(champDu_);
        h->addWidget(champAu_);
    }
    connect(champDu_, &ChampDate::choisie, this, [this](const QDate& d) {
        du_ = d;
        emit changee(du_, au_);
    });
    connect(champAu_, &ChampDate::choisie, this, [this](const QDate& d) {
        au_ = d;
        emit changee(du_, au_);
    });
    connect(champDu_, &ChampDate::effacee, this, [this] {
        du_.reset();
        emit changee(du_, au_);
    });
    connect(champAu_, &ChampDate::effacee, this, [this] {
        au_.reset();
        emit changee(du_, au_);
    });
    definirPeriode(du, au);
}

void BarrePeriode::definirPeriode(std::optional<QDate> du, std::optional<QDate> au) {
    // An invalid day is no day.
    du_ = du && du->isValid() ? du : std::nullopt;
    au_ = au && au->isValid() ? au : std::nullopt;
    champDu_->definirDate(du_.value_or(QDate()));
    champAu_->definirDate(au_.value_or(QDate()));
}

void BarrePeriode::definirDernierJour(const QDate& dernier, const QDate& ouverture) {
    for (ChampDate* c : {champDu_, champAu_}) c->definirDernierJour(dernier, ouverture);
}

bool BarrePeriode::replie() const { return disposition_ && disposition_->replie(); }
