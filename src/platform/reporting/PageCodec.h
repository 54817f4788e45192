#pragma once
// A page packed into compressed bytes and back, for viewers that keep many laid-out pages (a
// page of a statement packs into about a tenth of its size in memory). Positions keep single
// precision (a micrometre is plenty), text placement double. Faces travel by pointer: they are
// shared and live as long as the program. Images go by index into a table the caller keeps,
// each distinct image once.

#include <QByteArray>
#include <QImage>
#include <vector>

#include "reporting/Page.h"

namespace rpt {

QByteArray packPage(const Page &page, std::vector<QImage> &images);
// A page as packed; commands after a damaged part of the bytes are dropped.
PagePtr unpackPage(const QByteArray &packed, const std::vector<QImage> &images);

}  // namespace rpt
