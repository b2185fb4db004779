#pragma once
// The till's devices in the tests that do not drive real ones: the frames asked of the customer
// display, a scale that answers what the test says, and a weighed-label reader of the usual layout
// (prefix "2", product code at 2 for 5 digits, value at 7 for 5 digits), written here on its own
// as the oracle of these tests.

#include "services/impression/peripheriques_vente.h"
#include "support/imprimante_guettee.h"

#include <QMutex>
#include <QStringList>

#include <optional>

class FauxPeripheriques : public PeripheriquesVente {
    // The post's printer over its stored settings for the tickets; the drawer only counted.
    class Imprimante : public testsupport::ImprimanteDeleguee {
    public:
        Imprimante(FauxPeripheriques& p, ImprimanteTicket& poste) : ImprimanteDeleguee(poste), p_(p) {}
        ResultatImpression ouvrirTiroir() override {
            p_.ouvrirTiroir();
            return std::nullopt;
        }

    private:
        FauxPeripheriques& p_;
    };

public:
    struct Trame {
        QString l1, l2;
        bool centrer = false;
        std::optional<Montant> montant;
    };

    ReglagesVentePoste reglages;
    LectureBalance balance{QStringLiteral("Aucune donnée reçue de la balance"), false, std::nullopt};
    // The terminal's answers in turn, then `tpe` for every later one.
    QList<ResultatTpe> reponsesTpe;
    ResultatTpe tpe{true, QStringLiteral("Paiement approuvé"), true};

    ReglagesVentePoste charger() override { return reglages; }
    std::optional<EtiquettePesee> decoderEtiquette(const QString& code) const override {
        if (!reglages.etiquettePeseeActive || code.size() != 13 || !code.startsWith(u'2')) return std::nullopt;
        for (QChar c : code)
            if (!c.isDigit()) return std::nullopt;
        return EtiquettePesee{code.mid(1, 5), code.mid(6, 5).toLongLong()};
    }
    void afficheur(const QString& l1, const QString& l2, bool centrer, std::optional<Montant> montant) override {
        QMutexLocker v(&verrou_);
        trames_.append({l1, l2, centrer, montant});
    }
    LectureBalance lireBalance() override {
        QMutexLocker v(&verrou_);
        ++lectures_;
        return balance;
    }

    void ouvrirTiroir() override {
        QMutexLocker v(&verrou_);
        ++tiroirs_;
    }
    ResultatTpe envoyerMontantTpe(Montant montant) override {
        QMutexLocker v(&verrou_);
        montantsTpe_.append(montant);
        return reponsesTpe.isEmpty() ? tpe : reponsesTpe.takeFirst();
    }
    ImprimanteTicket& imprimante() override { return imprimante_; }
    int tiroirs() const {
        QMutexLocker v(&verrou_);
        return tiroirs_;
    }
    QList<Montant> montantsTpe() const {
        QMutexLocker v(&verrou_);
        return montantsTpe_;
    }

    QList<Trame> trames() const {
        QMutexLocker v(&verrou_);
        return trames_;
    }
    int lectures() const {
        QMutexLocker v(&verrou_);
        return lectures_;
    }

private:
    mutable QMutex verrou_;
    QList<Trame> trames_;
    int lectures_ = 0;
    int tiroirs_ = 0;
    QList<Montant> montantsTpe_;
    ImprimantePoste poste_;
    Imprimante imprimante_{*this, poste_};
};
