<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ckb">
<context>
    <name>QObject</name>
    <message>
        <source>direction</source>
        <translation>rtl</translation>
    </message>
    <message>
        <source>DbErr.</source>
        <translation>بنکەی زانیاریی بەرنامەکە نەکرایەوە. ئەگەر کێشەکە بەردەوام بوو، بوخچەی زانیارییەکانی بەرنامە بپشکنە.</translation>
    </message>
    <message>
        <source>Close APP</source>
        <translation>داخستنی بەرنامە</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>DB %1 Error.</source>
        <translation>هەڵەی %1 لە کاتی دەستگەیشتن بە بنکەی زانیاری ڕوویدا. ڕێکخستنەوەی بەرنامە زۆرجار کێشەکە چارەسەر دەکات؛ فایلەکانی خولەکان دەمێننەوە.</translation>
    </message>
    <message>
        <source>Reset APP</source>
        <translation>ڕێکخستنەوەی بەرنامە</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>دەستپێکردنی تاقیکردنەوە</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>کۆتایی تاقیکردنەوە</translation>
    </message>
</context>
</TS>
