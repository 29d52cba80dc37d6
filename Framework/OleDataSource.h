// COleDataSource: data offered to other programs by drag and drop.  The
// blocks given to CacheGlobalData belong to the data source; receivers get
// copies.
#pragma once

#include "Framework/CmdTarget.h"
#include "Framework/OleDataObject.h"

class COleDataSource : public CCmdTarget {
    DECLARE_DYNAMIC(COleDataSource)
public:
    COleDataSource();
    ~COleDataSource() override;

    // Offers hGlobal in the format (replacing an earlier block of the same
    // format); the block now belongs to the data source.
    void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc = nullptr);
    void Empty();
    // Runs the drag until the mouse button is released (drop) or Esc is
    // pressed; the effect the target carried out, DROPEFFECT_NONE when none.
    DROPEFFECT DoDragDrop(DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    // The data object (the caller AddRefs it to keep it).
    IDataObject *GetDataObject();

private:
    class Store;
    Store *m_pStore;
};
