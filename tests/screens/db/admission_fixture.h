#pragma once
// The screens of the admission against the real server: a deciding post (the process's connection,
// a signed-in user of the tests, its password in memory) and a new post with its own DatabaseService
// that has no password yet, whose pairing-account connections are counted.

#include "core/utils/horloge.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "platform/preferences.h"
#include "screens/shared/demandes_acces_veilleur.h"
#include "screens/auth/outils_admission.h"
#include "services/commun/database_service.h"
#include "support/attente.h"
#include "support/db/base_de_test.h"
#include "support/db/magasins_memoire.h"
#include "support/db/services_factices.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <memory>
#include <vector>

namespace admission_ecrans {

class AdmissionEcrans : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        preferences::supprimer(QStringLiteral("server_host"));
        serveur_.credentials().setUserPwd(testsupport::identifiantsTest().utilisateur);
        gerant_.connecterComme(QStringLiteral("gerant"), {9, 907});
        fenetre_.resize(900, 700);
        fenetre_.show();
    }
    void TearDown() override {
        for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre_)) d->fermer();
        tache::attendreFin();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        postes_.clear();
        preferences::supprimer(QStringLiteral("server_host"));
        BaseDeDonneesTest::TearDown();
    }

    // The new post's DatabaseService: no password, the saved address as the test sets it. Kept until
    // every worker of the test has ended.
    DatabaseService* nouveauPoste(std::shared_ptr<ReseauLocal> reseau = {}) {
        auto d = testsupport::dependancesDeTest(pinBase_);
        if (reseau) d.reseau = std::move(reseau);
        postes_.push_back(std::make_unique<DatabaseService>(d));
        postes_.back()->init(std::nullopt);
        return postes_.back().get();
    }

    OutilsAdmission outils() {
        OutilsAdmission o{.horloge = Horloge::systeme()};
        o.acces = testsupport::accesJumelageDeTest(ouvertures_, correspondances_);
        o.credentials = nouveau_.credentials();
        o.intervalleSuiviMs = 100;
        o.nomMachine = [] { return QStringLiteral("caisse-02"); };
        return o;
    }

    ContexteDecision decision(const SessionUtilisateur* session = nullptr) {
        ContexteDecision c;
        c.db = &db();
        c.session = session ? session : &gerant_;
        c.credentials = serveur_.credentials();
        return c;
    }

    template <class T>
    T* dialogue() {
        for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre_))
            if (auto* t = qobject_cast<T*>(d)) return t;
        return nullptr;
    }
    DialogueSuperpose* dialogueNomme(const QString& nom) {
        for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre_))
            if (d->objectName() == nom) return d;
        return nullptr;
    }

    // Keys as a user types them (the filters act on edits, not on programmatic changes).
    static void taper(QLineEdit* champ, const QString& texte) {
        champ->setFocus();
        for (QChar c : texte) {
            QKeyEvent appui(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(champ, &appui);
        }
    }
    static QString texteDe(QWidget* racine, const QString& nom) {
        auto* l = racine->findChild<QLabel*>(nom);
        return l ? l->text() : QStringLiteral("(absent)");
    }

    std::vector<std::unique_ptr<DatabaseService>> postes_;
    QWidget fenetre_;
    FauxSession gerant_;
    testsupport::PlacesMemoire serveur_;
    testsupport::PlacesMemoire nouveau_;
    std::shared_ptr<testsupport::EmpreinteEnMemoire> pinBase_ = std::make_shared<testsupport::EmpreinteEnMemoire>();
    std::shared_ptr<std::atomic<int>> ouvertures_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<QHash<QString, QString>> correspondances_ = std::make_shared<QHash<QString, QString>>();
};

}  // namespace admission_ecrans
