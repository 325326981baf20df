#pragma once
// Deterministic data shaped like the plain form of project and layout files:
// settings and SQL text lines, tree text with tabs, and binary component
// records with small integers, names, doubles and zero padding.

#include <QByteArray>

QByteArray makeProjectLikeData(qsizetype size, unsigned seed = 20240601u);
