#pragma once

#include <QCoreApplication>

// Every sentence shown to users is looked up in one translation context with the
// English sentence as its key, so the French table reads as a plain list of sentences.
class Texts {
    Q_DECLARE_TR_FUNCTIONS(Lumaro)
};
