/*
 * Fills a list with releases, checks the chosen one or all of them, and shows the report. Each
 * list item carries its release code as item data, so a check reads label and code from the list
 * rather than from the table. CHECK_ALL serves both as the end mark of the table and as the code
 * of the item that stands for all releases. The base OnInitDialog has to run first, because it
 * binds the controls that the rest of the setup fills.
 */
#include "tallisk_dlg.h"

#include "framework/app.h"
#include "release_catalogue.h"
#include "release_check.h"
#include "report_text.h"
#include "resource.h"
#include "wide_text.h"

CTalliskDlg::CTalliskDlg() : fw::Dialog(IDD_TALLISK_DIALOG) {
    // The App object must exist before the dialog is constructed, as Current() is dereferenced
    // here.
    m_hIcon = LoadIconW(fw::App::Current()->ResourceInstance(), MAKEINTRESOURCEW(IDR_MAINFRAME));
}

const fw::MessageMap& CTalliskDlg::GetMessageMap() const {
    static constexpr fw::MessageMapEntry entries[] = {
        fw::OnMessage<&CTalliskDlg::OnPaint>(WM_PAINT),
        fw::OnMessage<&CTalliskDlg::OnQueryDragIcon>(WM_QUERYDRAGICON),
        fw::OnCommand<&CTalliskDlg::OnBnClickedCheck>(BN_CLICKED, IDC_CHECK),
        fw::OnCommand<&CTalliskDlg::OnCbnSelchangeVersion>(CBN_SELCHANGE, IDC_VERSION),
        fw::OnCommand<&CTalliskDlg::OnBnClickedOk>(BN_CLICKED, IDOK),
        fw::OnCommand<&CTalliskDlg::OnBnClickedCopy>(BN_CLICKED, IDC_COPY),
    };
    // The qualified call gets the base's own map; a virtual call would come back into this
    // function.
    static const fw::MessageMap map = fw::MakeMessageMap(&fw::Dialog::GetMessageMap(), entries);
    return map;
}

void CTalliskDlg::DoDataExchange() {
    BindControl(IDC_VERSION, m_cbVersion);
    BindControl(IDC_RESULTS, m_edResults);
    BindControl(IDC_CHECK, m_btnCheck);
    BindControl(IDC_COPY, m_btnCopy);
}

BOOL CTalliskDlg::OnInitDialog() {
    fw::Dialog::OnInitDialog();

    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    for (const ReleaseEntry* row = ReleaseTable; row->code != CHECK_ALL; ++row) {
        const fw::WideString label = ToWide(row->label);
        const int index = m_cbVersion.AddString(label.c_str());
        // The index comes from AddString because a sorted list may place the item elsewhere than
        // at the row's position.
        if (index != CB_ERR) m_cbVersion.SetItemData(index, row->code);
    }
    const int checkAll = m_cbVersion.AddString(L"Check All");
    if (checkAll != CB_ERR) {
        m_cbVersion.SetItemData(checkAll, CHECK_ALL);
        m_cbVersion.SetCurSel(checkAll);
    }
    // Check starts enabled only if the item above was added and selected; otherwise it waits for
    // OnCbnSelchangeVersion.
    m_btnCheck.EnableWindow(checkAll != CB_ERR);
    return TRUE;
}

void CTalliskDlg::OnPaint() {
    if (!IsIconic(GetSafeHwnd())) {
        // Only the minimised window is painted here. This return comes before BeginPaint, so the
        // default processing still finds the region to paint.
        Default();
        return;
    }
    fw::PaintContext paint(GetSafeHwnd());
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(paint.dc()), 0);
    const int iconWidth = GetSystemMetrics(SM_CXICON);
    const int iconHeight = GetSystemMetrics(SM_CYICON);
    RECT client{};
    GetClientRect(GetSafeHwnd(), &client);
    // Adding 1 rounds an odd gap up: a client width of 37 with a 32 pixel icon gives (37 - 32 + 1)
    // / 2 = 3.
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    DrawIcon(paint.dc(), x, y, m_hIcon);
}

HCURSOR CTalliskDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CTalliskDlg::OnBnClickedCheck() {
    const int selected = m_cbVersion.GetCurSel();
    if (selected == CB_ERR) {
        m_edResults.SetWindowText(L"Unable to get Aspen Plus version");
        return;
    }

    const LPARAM selectedCode = m_cbVersion.GetItemData(selected);
    std::u16string results;
    if (selectedCode == CHECK_ALL) {
        const int count = m_cbVersion.GetCount();
        for (int index = 0; index < count; ++index) {
            const LPARAM code = m_cbVersion.GetItemData(index);
            // The item for all releases is no release itself, so it is passed over wherever it
            // stands in the list.
            if (code == CHECK_ALL) continue;
            AppendReportBlock(results,
                              CheckRelease(ToUtf16(m_cbVersion.GetLBText(index)), static_cast<std::int32_t>(code)),
                              ReportLayout::BlocksWithSpacing);
        }
    } else {
        results = CheckRelease(ToUtf16(m_cbVersion.GetLBText(selected)), static_cast<std::int32_t>(selectedCode));
    }

    m_edResults.SetWindowText(ToWide(results));
    m_btnCopy.EnableWindow(true);
}

void CTalliskDlg::OnCbnSelchangeVersion() {
    // The shown report belongs to the previous selection.
    m_edResults.SetWindowText(L"");
    m_btnCheck.EnableWindow(m_cbVersion.GetCurSel() != CB_ERR);
}

// Enter must not close the dialog: only Cancel ends it.
void CTalliskDlg::OnBnClickedOk() {}
