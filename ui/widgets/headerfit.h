// Table headers whose titles show in full in every language: a section is never narrower than
// its title needs, whatever width the code gave it for its English.
#pragma once

#include <QHeaderView>
#include <algorithm>

namespace velnor {

// Widens each section of the header that is narrower than its title (with the sort mark) needs.
inline void fitSectionsToTitles(QHeaderView& header) {
  for (int section = 0; section < header.count(); ++section)
    if (!header.isSectionHidden(section))
      header.resizeSection(section, std::max(header.sectionSize(section), header.sectionSizeHint(section)));
}

}  // namespace velnor
