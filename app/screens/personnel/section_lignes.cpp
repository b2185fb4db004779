/*
 * Builds one row of tick box and amount field per type of the box and keeps both sides equal. An
 * edit goes from the widget into the box, then montrer() brings the widgets and the total back in
 * line with the box, and modifiee is emitted last so that listeners read the new state. The box is
 * shared, not owned: it must be non-null and outlive the section.
 */
#include "screens/personnel/section_lignes.h"

#include "core/widgets/apparence.h"
#include "screens/personnel/personnel_ui.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace personnelecran;

SectionLignes::SectionLignes(const QString& titre, BoiteLignes* boite, const QString& texteVide, bool total,
                             QWidget* parent)
    : QFrame(parent), boite_(boite) {
    setProperty("boitePersonnel", true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 10, 12, 10);
    v->setSpacing(6);
    auto* entete = new QHBoxLayout;
    auto* t = new QLabel(titre, this);
    apparence::texte(t, 14, 700);
    entete->addWidget(t);
    entete->addStretch(1);
    if (total) {
        total_ = new QLabel(this);
        total_->setObjectName(QStringLiteral("totalSection"));
        apparence::texte(total_, 13, 700);
        entete->addWidget(total_);
    }
    v->addLayout(entete);
    if (boite_->types.isEmpty()) {
        auto* vide = new QLabel(texteVide, this);
        vide->setObjectName(QStringLiteral("aucunType"));
        vide->setWordWrap(true);
        apparence::ton(vide, apparence::Ton::secondaire);
        v->addWidget(vide);
    }
    for (const TypeMontant& x : boite_->types) {
        auto* ligne = new QHBoxLayout;
        auto* c = new QCheckBox(x.nom, this);
        // The id makes the object name, for example coche_7 and montant_7 for type 7. montrer()
        // finds the widgets by these names, so ids must be unique within a box.
        c->setObjectName(QStringLiteral("coche_%1").arg(x.id));
        auto* m = personnelui::champMontant(QStringLiteral("montant_%1").arg(x.id), this);
        m->setFixedWidth(110);
        // Copied because the lambdas run long after the loop variable x is gone.
        const qint64 id = x.id;
        connect(c, &QCheckBox::toggled, this, [this, id](bool o) {
            boite_->coches.insert(id, o);
            montrer();
            emit modifiee();
        });
        connect(m, &QLineEdit::textChanged, this, [this, id](const QString& texte) {
            boite_->textes.insert(id, texte);
            montrer();
            emit modifiee();
        });
        ligne->addWidget(c, 1);
        ligne->addWidget(m);
        v->addLayout(ligne);
    }
    montrer();
}

void SectionLignes::montrer() {
    for (const TypeMontant& x : boite_->types) {
        auto* c = findChild<QCheckBox*>(QStringLiteral("coche_%1").arg(x.id));
        auto* m = findChild<QLineEdit*>(QStringLiteral("montant_%1").arg(x.id));
        if (c && c->isChecked() != boite_->coche(x.id)) {
            // Without the blocker setChecked would emit toggled, and the handler would call
            // montrer() again and announce a change nobody made.
            const QSignalBlocker k(c);
            c->setChecked(boite_->coche(x.id));
        }
        if (m) {
            m->setEnabled(boite_->coche(x.id));
            // Text is set just when it differs, so typing does not reset the field and its cursor.
            if (m->text() != boite_->textes.value(x.id)) {
                const QSignalBlocker k(m);
                m->setText(boite_->textes.value(x.id));
                // Stores what the field really kept, since a line edit may shorten the text it is
                // given; its signal is blocked, so the handler cannot do it.
                boite_->textes.insert(x.id, m->text());
            }
        }
    }
    if (total_) total_->setText(QStringLiteral("Total : ") + _nf(boite_->total()));
}
