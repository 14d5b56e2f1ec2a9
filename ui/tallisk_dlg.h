// The tool's only window: the release list, Check and Copy, and the results.
#pragma once

#include "framework/dialog.h"

class CTalliskDlg : public fw::Dialog {
public:
    CTalliskDlg();
    ~CTalliskDlg() override = default;

protected:
    const fw::MessageMap& GetMessageMap() const override;
    void DoDataExchange() override;
    BOOL OnInitDialog() override;

private:
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnBnClickedCheck();
    void OnCbnSelchangeVersion();
    void OnBnClickedOk();
    void OnBnClickedCopy();

    HICON m_hIcon;
    fw::ComboBox m_cbVersion;
    fw::Edit m_edResults;
    fw::Button m_btnCheck;
    fw::Button m_btnCopy;
};
