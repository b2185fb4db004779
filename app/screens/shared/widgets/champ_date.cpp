#include "screens/shared/widgets/champ_date.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/largeur_dialogue.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ChampDate::ChampDate(const QString& libelle, QDate date, QWidget* parent) : QWidget(parent), date_(date) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* l = new QLabel(libelle, this);
    apparence::texte(l, 11);
    apparence::ton(l, apparence::Ton::secondaire);
    bouton_ = new QPushButton(this);
    bouton_->setObjectName(QStringLiteral("champDate"));
    bouton_->setProperty("variante", "contour");
    bouton_->setIcon(icones::icone(icones::calendrier, [] { return AppTheme::courant().texte; }));
    bouton_->setMinimumWidth(130);
    v->addWidget(l);
    v->addWidget(bouton_);
    connect(bouton_, &QPushButton::clicked, this, &ChampDate::ouvrirCalendrier);
    definirDate(date);
}

void ChampDate::definirDate(const QDate& d) {
    date_ = d;
    bouton_->setText(d.toString(QStringLiteral("dd/MM/yyyy")));
}

void ChampDate::ouvrirCalendrier() {
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 320));
    d->setObjectName(QStringLiteral("choixDate"));
    auto* cal = new QCalendarWidget(d->carte());
    cal->setObjectName(QStringLiteral("calendrier"));
    cal->setMinimumDate(QDate(2020, 1, 1));
    cal->setMaximumDate(dernierJour_.isValid() ? dernierJour_ : QDate::currentDate());
    cal->setSelectedDate(date_);
    cal->setGridVisible(false);
    d->contenu()->addWidget(cal);
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), d->carte());
    annuler->setProperty("variante", "texte");
    connect(annuler, &QPushButton::clicked, d, [d] { d->fermer(0); });
    d->ajouterAction(annuler);
    QPointer<ChampDate> g(this);
    connect(cal, &QCalendarWidget::clicked, d, [g, d](const QDate& jour) {
        d->fermer(1);
        if (!g) return;
        g->definirDate(jour);
        emit g->choisie(jour);
    });
    d->ouvrir();
}
