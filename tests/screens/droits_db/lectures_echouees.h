#pragma once
// The list screens' fixture with the server taken away: an admin signed in at the register "Caisse bar",
// a few rows written before a screen opens, the screen built by the router over a post whose link
// can be cut and restored, and what a failed read shows.

#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "screens/dashboard/module_routes.h"
#include "screens/shared/services_application.h"
#include "services/impression/imprimante_ticket.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/db/poste_coupable.h"
#include "support/rendu.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace lectures_echouees_test {

class SessionCaisse : public FauxSession {
public:
    std::optional<qint64> caisseId() const override { return 1; }
    QString caisseNom() const override { return QStringLiteral("Caisse bar"); }
};

struct CasListe {
    const char* ecran;   // the screen's class, as the router builds it
    const char* quoi;    // what its sentence says it could not read
    const char* ligne;   // a row written before it opens, its text in the list; none: the list stays empty
    const char* vide;    // the object name of its empty text, which the sentence replaces
    const char* nomCas;  // the case's name
};

class BaseLectures : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (7, 'Diop', 'Awa', 'awa', 'admin')");
        sql("INSERT INTO caisses (id, nom) VALUES (1, 'Caisse bar')");
        sql("INSERT INTO clients (id, nom) VALUES (5, 'Awa Koné')");
        sql("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel) VALUES (3, 'Flag 65 cl', 600, 24)");
        sql("INSERT INTO avoirs (id, client_nom, montant) VALUES (12, 'Moussa Traoré', 1500)");
        session.connecterComme(QStringLiteral("admin"));
        poste_ = std::make_unique<testsupport::PosteCoupable>();
        sv.db = &poste_->db();
        sv.session = &session;
    }
    void TearDown() override {
        if (fenetre)
            for (auto* d : DialogueSuperpose::ouverts(fenetre.get())) d->fermer(0);
        fenetre.reset();
        tache::attendreFin();
        poste_.reset();
        BaseDeDonneesTest::TearDown();
    }

    QWidget* ouvrir(const char* classe) {
        const Route* route = nullptr;
        for (const Route& r : toutesLesRoutes())
            if (QLatin1String(r.ecran) == QLatin1String(classe)) route = &r;
        if (!route || !route->fabrique) return nullptr;
        fenetre = std::make_unique<QWidget>();
        fenetre->resize(1366, 768);
        auto* v = new QVBoxLayout(fenetre.get());
        v->setContentsMargins(0, 0, 0, 0);
        QWidget* ecran = route->fabrique(sv, QStringLiteral("nav_test"));
        v->addWidget(ecran);
        fenetre->show();
        testsupport::attendreRepos();
        return ecran;
    }

    // The shown strip of a failed read: its sentence; empty while hidden.
    static QString phrase(QWidget* ecran) {
        QString texte;
        for (auto* l : ecran->findChildren<QLabel*>(QStringLiteral("texteEchecLecture")))
            if (l->isVisibleTo(ecran)) texte = l->text();
        return texte;
    }
    // Whether a list in view shows the row's text.
    static bool montre(QWidget* ecran, const QString& texte) {
        for (auto* vue : ecran->findChildren<QAbstractItemView*>()) {
            if (!vue->isVisibleTo(ecran) || !vue->model()) continue;
            const QAbstractItemModel* m = vue->model();
            for (int i = 0; i < m->rowCount(); ++i)
                for (int c = 0; c < std::max(1, m->columnCount()); ++c)
                    if (m->index(i, c).data().toString().contains(texte)) return true;
        }
        return false;
    }
    static void reessayer(QWidget* ecran) {
        for (auto* b : ecran->findChildren<QPushButton*>(QStringLiteral("reessayerLecture")))
            if (b->isVisibleTo(ecran)) return b->click();
        ADD_FAILURE() << "pas de bouton « Réessayer » visible";
    }

    testsupport::ThemeApplique theme_{false};
    SessionCaisse session;
    ImprimantePoste imprimante;
    ServicesApplication sv{imprimante};
    std::unique_ptr<testsupport::PosteCoupable> poste_;
    std::unique_ptr<QWidget> fenetre;
};

}  // namespace lectures_echouees_test
