#pragma once
// The client screens' fixture: the real database, the shop record, a signed-in cashier attached to
// a register (or not), the application services pointed at both, and a window to open the dialogs
// and screens in.

#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "services_de_test.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace comptestest {

// FauxSession with a register of its own.
class SessionCaisse : public FauxSession {
public:
    std::optional<qint64> caisse = 2;
    std::optional<qint64> caisseId() const override { return caisse; }
    QString caisseNom() const override { return caisse ? QStringLiteral("Caisse 1") : QString(); }
};

class ComptesDb : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        sql("INSERT INTO caisses (id, nom) VALUES (2, 'Caisse 1')");
        sql("UPDATE boutiques SET nom = 'Cave du Plateau', adresse = 'Rue 12', ville = 'Dakar', telephone = "
            "'33 800 00 00', mobile_money_actif = 1, carte_actif = 0 WHERE id = 1");
        session.connecterComme(QStringLiteral("admin"));
        sv.db = &db();
        sv.session = &session;
        fenetre.resize(1280, 800);
        fenetre.show();
    }
    void TearDown() override {
        for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
        tache::attendreFin();
        testsupport::attendreRepos();
        BaseDeDonneesTest::TearDown();
    }

    qint64 client(const QString& nom, const QString& solde, const QString& type = QStringLiteral("standard"),
                  const QString& tel = {}, const QString& adresse = {}) {
        sql("INSERT INTO clients (nom, telephone, adresse, type_client, solde) VALUES (:n, :t, :a, :ty, :s)",
            {{"n", nom}, {"t", tel}, {"a", adresse}, {"ty", type}, {"s", solde}});
        return valeur("SELECT MAX(id) FROM clients").toLongLong();
    }
    DialogueSuperpose* dialogue(const QString& nom = {}) {
        for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre))
            if (nom.isEmpty() || d->objectName() == nom) return d;
        return nullptr;
    }
    // The texts of a dialog's labels, joined.
    static QString textes(QWidget* w) {
        QStringList t;
        for (QLabel* l : w->findChildren<QLabel*>()) t << l->text();
        return t.join(QLatin1Char('|'));
    }
    QString barre() {
        BarreMessage* b = BarreMessage::courante(&fenetre);
        return b ? b->texte() : QString();
    }

    SessionCaisse session;
    // What the main page and its routes are given: this test's database and session.
    ServicesDeTest sv;
    QWidget fenetre;
};

}  // namespace comptestest
