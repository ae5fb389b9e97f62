-- Header texts of the second request's fields; kept ones stay.
INSERT OR IGNORE INTO FieldProperty (TableName, FieldName, Caption, Description) VALUES
  ('Reply', 'SecondDate',       '第二次发函日期', '未回函时再次询证的发函日期'),
  ('Reply', 'SecondMethod',     '第二次发函方式', NULL),
  ('Reply', 'SecondTrackingNo', '第二次快递单号', NULL);
