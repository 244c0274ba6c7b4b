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
    <message>
        <source>Folder Refused %1.</source>
        <translation>بوخچەی %1 ناتوانێت فایلەکانی خولێک هەڵبگرێت: ڕێڕەوێکی تەواو نییە، یان بوخچەی ماڵەوەیە، بوخچەیەکی سەرووی ئەوە یان بوخچەی زانیارییەکانی خودی بەرنامەکەیە. هیچ شتێک تێیدا نەنووسرا و لێی نەسڕایەوە. بوخچەیەکی تر بۆ خولەکە هەڵبژێرە.</translation>
    </message>
    <message>
        <source>Player Running.</source>
        <translation>لێدەرەکە پێشتر لەسەر ئەم کتێبخانەیە کار دەکات بەڵام هێشتا وەڵام ناداتەوە (لەوانەیە هێشتا دەست پێبکات). چاوەڕێی پەنجەرەکەی بکە، پاشان دووبارە هەوڵ بدەرەوە.</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Course Missing.</source>
        <translation>ئەم خولە چیتر لە کتێبخانەکەتدا نییە.</translation>
    </message>
    <message>
        <source>DB %1 Error.</source>
        <translation>هەڵەی %1 لە کاتی دەستگەیشتن بە بنکەی زانیاری ڕوویدا. ڕێکخستنەوەی بەرنامە زۆرجار کێشەکە چارەسەر دەکات؛ فایلەکانی خولەکان دەمێننەوە.</translation>
    </message>
    <message>
        <source>Reset APP</source>
        <translation>ڕێکخستنەوەی بەرنامە</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>زیادکردنی خێرایی لێدان بە هەمان ڕێژە باری پرۆسێسکردن زیاد دەکات و لە ئامێرە لاوازەکاندا لەوانەیە لێدان بپچڕێت.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>تێگەیشتم</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>تاقیکردنەوەکە هێشتا تەواو نەبووە.</translation>
    </message>
    <message>
        <source>Next Exam %1.</source>
        <translation>دواتر تاقیکردنەوەی «%1» دێت: هەر کاتێک ئامادە بوویت لە پەڕەی خولەکەوە دەستی پێ بکە.</translation>
    </message>
    <message>
        <source>Course End.</source>
        <translation>گەیشتیتە کۆتایی خولەکە.</translation>
    </message>
    <message>
        <source>Courses Recovered.</source>
        <translation>%1 خول لەگەڵ هەرچی هێشتا دەخوێنرایەوە لە بنکەی زانیارییە تێکچووەکە گەڕانەوە. فایلە تێکچووەکە بە ناوی &quot;%2&quot; لە بوخچەی زانیارییەکانی بەرنامە هەڵگیرا. بەرنامە ئێستا دووبارە دەست پێدەکاتەوە.</translation>
    </message>
    <message>
        <source>Nothing Recovered.</source>
        <translation>هیچ شتێک لە بنکەی زانیارییە تێکچووەکە نەخوێنرایەوە، بۆیە وەک خۆی لە شوێنی خۆی مایەوە. بەرنامە ئێستا دادەخرێت؛ ئەگەر هەڵەکە لە دەستپێکردنی داهاتوودا گەڕایەوە، پەیوەندی بە پشتگیرییەوە بکە.</translation>
    </message>
    <message>
        <source>Restart APP</source>
        <translation>دووبارە دەستپێکردنەوەی بەرنامە</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>لێدەر</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>داخستن</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Play/Pause</source>
        <translation>لێدان/ڕاگرتن</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>کردنەوەی شریتی لاتەنیشت</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>سووک</translation>
    </message>
    <message>
        <source>Low Complexity Playing</source>
        <translation>فایلی کەم ئاڵۆزی ئەم وانەیە لێدەدرێت</translation>
    </message>
    <message>
        <source>Captions</source>
        <translation>ژێرنووس</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>بێدەنگ/بەدەنگ</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>Retry</source>
        <translation>دووبارە هەوڵدانەوە</translation>
    </message>
    <message>
        <source>Redownload</source>
        <translation>دابەزاندنەوە</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>چوون بۆ تاقیکردنەوە</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>پشتگیریی پاکێج</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>ڕێنمایی هەڵە</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>ڕێنمایی هەڵەی تۆڕ</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>دابەزاندنی وەشانی نوێ</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>وەشانێکی نوێی بەرنامەکە بەردەستە.</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>هەڵەی %1 لە لێدانی دەنگدا.</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>تۆ تاقیکردنەوەی پێشمەرجی ئەم بەشەت تێنەپەڕاندووە.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>هەڵەی %1 لە کاتی کردنەوەی فایلەکەدا ڕوویدا.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>هەڵەی %1 لە کاتی خوێندنەوەی فایلەکەدا ڕوویدا.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>هەڵەی %1 لە کاتی نووسینی فایلەکەدا ڕوویدا.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>لانیکەم %2 مێگابایت لە وەگەڕخەری %1 بەتاڵ بکەرەوە.</translation>
    </message>
    <message>
        <source>Net Offline %1.</source>
        <translation>هەڵەی تۆڕ %1 لە کاتی نوێکردنەوەدا. دەتوانیت بە بێ ئینتەرنێت بەکاری بهێنیت، بەڵام لەوانەیە زانیارییەکان کۆن بن.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>ئەم وەشانەی بەرنامەکە چیتر پشتگیری ناکرێت، تکایە وەشانی نوێ دابەزێنە و دامەزرێنە.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>ئەم فایلە لەلایەن بڵاوکەرەوە بار نەکراوە یان لە ڕاژەکار سڕاوەتەوە.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>بۆ لێدانی ئەم فایلە وەشانێکی نوێتری بەرنامەکە پێویستە.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>بارکردنی ئەم فایلە هێشتا تەواو نەبووە.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>دابەزاندن بۆ ئەم هەژمارە سنووردار کراوە. بۆ زانیاریی زیاتر پەیوەندی بە پشتگیرییەوە بکە.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>دەستگەیشتن بەم بەشە بەهۆی یەکێک لە هۆکارەکانی تێنەپەڕاندنی تاقیکردنەوەی پێشمەرج، نەدانی قیستەکان یان ... ناکرێت. بۆ زانیاریی زیاتر پەیوەندی بە پشتگیرییەوە بکە.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>هەڵەی %1 لە کاتی لێدانی فایلەکەدا ڕوویدا.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>هەڵەی نەناسراوی %1-%2 ڕوویدا.</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>ڕێنمایی تۆڕ</translation>
    </message>
    <message>
        <source>Starting In</source>
        <translation>دەست پێدەکات لە %1 چرکەدا · %2 کیلۆبایت/چرکە</translation>
    </message>
    <message>
        <source>Resuming In</source>
        <translation>بەردەوام دەبێت لە %1 چرکەدا · %2 کیلۆبایت/چرکە</translation>
    </message>
    <message>
        <source>Link Speed</source>
        <translation>%1 کیلۆبایت/چرکە</translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>پیشاندان/شاردنەوەی شریتی لاتەنیشت</translation>
    </message>
</context>
<context>
    <name>Downloader</name>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>هەڵەی %1 لە کاتی دابەزاندن لە %2</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>هەمیشە لە سەرەوە</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>بچووککردنەوە</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>گەورەکردن</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>قەبارەی ئاسایی</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>پڕ بە شاشە</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>دەرچوون</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>گەڕانەوە بۆ خولەکان</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Search</source>
        <translation>گەڕان</translation>
    </message>
    <message>
        <source>Close Search</source>
        <translation>داخستنی گەڕان</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>لیستی خولەکان</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>زیادکردنی خول</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>دابەزاندنە خشتەکراوەکان</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>ڕێکخستنەکان</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>پەڕەی پشتگیریی پاکێج</translation>
    </message>
    <message>
        <source>Download Page</source>
        <translation>پەڕەی دابەزاندن</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>پیشاندانی شوێنی هەڵگرتن</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>لەبەرگرتنەوە</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>گۆڕینی شوێنی هەڵگرتن</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>هەڵبژاردنی شوێنی نوێ</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>سڕینەوەی فایلەکان</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>هەڵوەشاندنەوە</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>دڵنیایت لە سڕینەوەی فایلەکانی %1؟</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>سڕینەوەی خول</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>سڕینەوەی خولەکە فایلەکانی ناسڕێتەوە. دڵنیایت لە سڕینەوەی %1؟</translation>
    </message>
    <message>
        <source>Continue %1</source>
        <translation>بەردەوامبوون: %1</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>زیادکردن بۆ لیستی دابەزاندن</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>سڕینەوەی فایل</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>هەڵوەشاندنەوە</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>دڵنیایت لە سڕینەوەی فایلی %1؟</translation>
    </message>
</context>
<context>
    <name>SAdd</name>
    <message>
        <source>Published By %1</source>
        <translation>بڵاوکراوەتەوە لەلایەن %1</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>زیادکردنی خول</translation>
    </message>
    <message>
        <source>Add Course Help.</source>
        <translation>هەر خولێک فایلێکی خولی لەگەڵدایە لە بڵاوکەرەوەکەیەوە. بۆ زیادکردنی خولەکە بۆ کتێبخانەکەت، ئەو فایلە لێرە بکەرەوە.</translation>
    </message>
    <message>
        <source>Open Course File</source>
        <translation>کردنەوەی فایلی خول</translation>
    </message>
    <message>
        <source>Course files (*.orvacourse)</source>
        <translation>فایلەکانی خول (*.orvacourse)</translation>
    </message>
    <message>
        <source>Storage Folder</source>
        <translation>بوخچەی هەڵگرتنی فایلەکانی خول:</translation>
    </message>
    <message>
        <source>Choose Folder</source>
        <translation>هەڵبژاردنی بوخچە</translation>
    </message>
    <message>
        <source>Unnamed Course</source>
        <translation>خولی بێناو</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>داخستن</translation>
    </message>
    <message>
        <source>Course File Error.</source>
        <translation>ئەم فایلی خولە ناخوێندرێتەوە.</translation>
    </message>
    <message>
        <source>Folder Error %1.</source>
        <translation>بوخچەی %1 دروست نەکرا.</translation>
    </message>
    <message>
        <source>Course Exists.</source>
        <translation>ئەم خولە پێشتر لە کتێبخانەکەتدایە.</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>لیستی دابەزاندن</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>سڕینەوەی هەڵەکان</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>ڕاگرتن/دابەزاندن</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>ڕێنمایی دابەزاندن</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;b&gt;دابەزاندنی خشتەکراو ناچالاکە.&lt;/b&gt;&lt;br&gt;بۆ چالاککردنی، کاتی دەستپێک و کۆتایی دابەزاندن لە ڕێکخستنەکانی بەرنامەدا دیاری بکە.</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;b&gt;هیچ فایلێک بۆ لیستی دابەزاندن زیاد نەکراوە.&lt;/b&gt;&lt;br&gt;بۆ زیادکردنی فایلێک، کرتەی ڕاستی لەسەر بکە و «زیادکردن بۆ لیستی دابەزاندن» هەڵبژێرە.</translation>
    </message>
    <message>
        <source>Download Finished %1</source>
        <translation>داگرتن تەواو بوو: %1</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>File Space.</source>
        <translation>شوێنی پێویست لەسەر دیسک بۆ هەڵگرتنی فایلەکە نەبوو.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>هەڵەی %1 لە کاتی کردنەوەی فایلەکەدا ڕوویدا.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>هەڵەی %1 لە کاتی نووسینی فایلەکەدا ڕوویدا.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>دابەزاندن بۆ ئەم هەژمارە سنووردار کراوە. بۆ زانیاریی زیاتر پەیوەندی بە پشتگیرییەوە بکە.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>دەستگەیشتن بەم بەشە بەهۆی یەکێک لە هۆکارەکانی تێنەپەڕاندنی تاقیکردنەوەی پێشمەرج، نەدانی قیستەکان یان ... ناکرێت. بۆ زانیاریی زیاتر پەیوەندی بە پشتگیرییەوە بکە.</translation>
    </message>
    <message>
        <source>DL Short.</source>
        <translation>ڕاژەکار هەموو فایلەکەی نییە. دواتر بە «سڕینەوەی هەڵەکان» دووبارە هەوڵ بدەرەوە.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>سڕینەوە لە دابەزاندن</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>سووک</translation>
    </message>
    <message>
        <source>Low Complexity File</source>
        <translation>فایلی کەم ئاڵۆز</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Settings</source>
        <translation>ڕێکخستنەکان</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>ڕێنمایی ڕێکخستنەکان</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>ڕێکخستنە گشتییەکان</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>زمان</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>بەردەوامبوونی لێدان لە شوێنی پێشوو لە کاتی دەستپێکی ڤیدیۆ</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>ڕاگرتن و بەردەوامبوون لەگەڵ چالاکبوونی پەنجەرە</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>دابەزاندنی شەوانە</translation>
    </message>
    <message>
        <source>From</source>
        <translation>لە کاتژمێر</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>تا کاتژمێر</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>بەرنامەکە دەبێت لەم ماوەیەدا کراوە بێت.</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>ڕێکخستنەکانی تۆڕ</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>بافەر</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>دابەزاندنی فایلی کەم ئاڵۆز</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>ڕێکخستنەکانی ڤیدیۆ</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>پیشاندانی ڤیدیۆ بە پرۆسێسەری گرافیک</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>کوالیتی</translation>
    </message>
    <message>
        <source>High</source>
        <translation>بەرز</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>مامناوەند</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>نزم</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>ڕێکخستنەکانی دەنگ</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>دەرچە</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>جۆری نموونە</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>ڕێژەی نموونەگرتن</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>دەنگی تاککەناڵ</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>بەهێزکردنی دەنگ</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>ڕێکخستنەوەی بنکەی زانیاریی بەرنامە</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>دواتر</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>دەستپێکردنەوە</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>گۆڕینی زمان دوای دەستپێکردنەوەی بەرنامەکە جێبەجێ دەبێت.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>هەڵوەشاندنەوە</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>ڕێکخستنەوەی بەرنامە هەموو خولە تۆمارکراوەکان دەسڕێتەوە، بەڵام فایلەکان ناسڕێتەوە. دڵنیایت لە ڕێکخستنەوەی بەرنامەکە؟</translation>
    </message>
    <message>
        <source>Lesson Quality</source>
        <translation>کوالیتی وانە</translation>
    </message>
    <message>
        <source>Quality Auto</source>
        <translation>خۆکار</translation>
    </message>
    <message>
        <source>Quality Normal</source>
        <translation>ئاسایی</translation>
    </message>
    <message>
        <source>Quality Low</source>
        <translation>کەم ئاڵۆز</translation>
    </message>
    <message>
        <source>Play Next</source>
        <translation>لێدانی خۆکاری وانەی داهاتوو</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>بچووک</translation>
    </message>
    <message>
        <source>Large</source>
        <translation>گەورە</translation>
    </message>
    <message>
        <source>Caption Size</source>
        <translation>قەبارەی ژێرنووس</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>کوژاوە</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>خۆکار</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>مێگابایت</translation>
    </message>
    <message>
        <source>Reset DB</source>
        <translation>ڕێکخستنەوە</translation>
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
    <message>
        <source>%1 Minutes</source>
        <translation>%1 خولەک</translation>
    </message>
    <message>
        <source>%1 Hours</source>
        <translation>%1 کاتژمێر</translation>
    </message>
    <message>
        <source>%1 Days</source>
        <translation>%1 ڕۆژ</translation>
    </message>
    <message>
        <source>Exam Passed</source>
        <translation>دەرچووە</translation>
    </message>
    <message>
        <source>Exam Prerequisite</source>
        <translation>پێشمەرجی بابەتەکانی دواتر</translation>
    </message>
    <message>
        <source>Exam Mark: %1</source>
        <translation>کەمترین ڕێژەی وەڵامی ڕاست: %1</translation>
    </message>
    <message>
        <source>Exam Duration: %1</source>
        <translation>ماوەی تاقیکردنەوە: %1 خولەک</translation>
    </message>
    <message>
        <source>Exam Retake: %1</source>
        <translation>دووبارە بەشداریکردن: %1</translation>
    </message>
    <message>
        <source>Exam Retake After: %1</source>
        <translation>دووبارە بەشداریکردن لە تاقیکردنەوە دوای: %1</translation>
    </message>
    <message>
        <source>Exam Result Passed: %1 of %2</source>
        <translation>وەڵامی ڕاست بۆ %1 لە %2 پرسیار، کەمترین نمرە بەدەست هات.</translation>
    </message>
    <message>
        <source>Exam Result Failed: %1 of %2</source>
        <translation>وەڵامی ڕاست بۆ %1 لە %2 پرسیار، کەمترین نمرە بەدەست نەهات.</translation>
    </message>
    <message>
        <source>Exam No Connection.</source>
        <translation>پەیوەندی لەگەڵ ڕاژەکار دروست نەبوو.</translation>
    </message>
    <message>
        <source>Exam Time Over.</source>
        <translation>کاتی تاقیکردنەوە تەواو بوو.</translation>
    </message>
</context>
<context>
    <name>MNext</name>
    <message>
        <source>Next %1 In %2</source>
        <translation>دواتر: %1 لە %2 چرکەی تر</translation>
    </message>
    <message>
        <source>Play Now</source>
        <translation>ئێستا لێبدە</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>هەڵوەشاندنەوە</translation>
    </message>
</context>
<context>
    <name>WSegment</name>
    <message>
        <source>Done %1 Of %2</source>
        <translation>%1 لە %2 تەواو بووە</translation>
    </message>
</context>
<context>
    <name>Captions</name>
    <message>
        <source>Captions Off</source>
        <translation>کوژاوە</translation>
    </message>
    <message>
        <source>Transcript</source>
        <translation>دەقی گفتار</translation>
    </message>
</context>
<context>
    <name>WTranscript</name>
    <message>
        <source>Transcript</source>
        <translation>دەقی گفتار</translation>
    </message>
    <message>
        <source>Search Transcript</source>
        <translation>گەڕان لە دەقی گفتار</translation>
    </message>
    <message>
        <source>Captions could not be read</source>
        <translation>ژێرنووسەکان نەخوێندرانەوە</translation>
    </message>
</context>
<context>
    <name>WSaid</name>
    <message>
        <source>Play from %1</source>
        <translation>لێدان لە %1</translation>
    </message>
    <message>
        <source>Said at %1: %2</source>
        <translation>گوتراوە لە %1: %2</translation>
    </message>
</context>
<context>
    <name>Spoken</name>
    <message>
        <source>One Hour</source>
        <translation>1 کاتژمێر</translation>
    </message>
    <message>
        <source>Hours %1</source>
        <translation>%1 کاتژمێر</translation>
    </message>
    <message>
        <source>One Minute</source>
        <translation>1 خولەک</translation>
    </message>
    <message>
        <source>Minutes %1</source>
        <translation>%1 خولەک</translation>
    </message>
    <message>
        <source>One Second</source>
        <translation>1 چرکە</translation>
    </message>
    <message>
        <source>Seconds %1</source>
        <translation>%1 چرکە</translation>
    </message>
    <message>
        <source>Units %1 %2</source>
        <translation>%1 و %2</translation>
    </message>
    <message>
        <source>Time %1 Of %2</source>
        <translation>%1 لە %2</translation>
    </message>
    <message>
        <source>Percent %1</source>
        <translation>%1 لەسەد</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>ڤیدیۆ</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>دەنگ</translation>
    </message>
    <message>
        <source>Text Lesson</source>
        <translation>دەق</translation>
    </message>
    <message>
        <source>Exam</source>
        <translation>تاقیکردنەوە</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>لێدەدرێت</translation>
    </message>
    <message>
        <source>Locked By Exam</source>
        <translation>داخراوە تا تاقیکردنەوە</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>تەواو بووە</translation>
    </message>
    <message>
        <source>Watched %1</source>
        <translation>%1 لەسەد بینراوە</translation>
    </message>
    <message>
        <source>Not Started</source>
        <translation>دەستی پێنەکراوە</translation>
    </message>
    <message>
        <source>Continue Here</source>
        <translation>لێرەوە بەردەوام بە</translation>
    </message>
    <message>
        <source>List Comma</source>
        <translation>، </translation>
    </message>
    <message>
        <source>Expanded</source>
        <translation>کراوە</translation>
    </message>
    <message>
        <source>Collapsed</source>
        <translation>داخراو</translation>
    </message>
    <message>
        <source>Left %1</source>
        <translation>%1 ماوە</translation>
    </message>
    <message>
        <source>Playing %1</source>
        <translation>لێدان: %1</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>شوێنی لێدان</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>بەرزی دەنگ</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>خێرایی</translation>
    </message>
</context>
<context>
    <name>KeySheet</name>
    <message>
        <source>Play or pause</source>
        <translation>لێدان یان وەستان</translation>
    </message>
    <message>
        <source>Back or forward 10 seconds</source>
        <translation>10 چرکە بۆ دواوە یان پێشەوە</translation>
    </message>
    <message>
        <source>Back or forward 5 seconds</source>
        <translation>5 چرکە بۆ دواوە یان پێشەوە</translation>
    </message>
    <message>
        <source>The start or the last 5 seconds (player focused)</source>
        <translation>سەرەتا یان 5 چرکەی کۆتایی (کاتێک لێدەر هەڵبژێردراوە)</translation>
    </message>
    <message>
        <source>Volume up or down (player focused)</source>
        <translation>بەرزکردنەوە یان نزمکردنەوەی دەنگ (کاتێک لێدەر هەڵبژێردراوە)</translation>
    </message>
    <message>
        <source>Mute or unmute</source>
        <translation>بێدەنگکردن یان گەڕاندنەوەی دەنگ</translation>
    </message>
    <message>
        <source>Slower or faster</source>
        <translation>خاوتر یان خێراتر</translation>
    </message>
    <message>
        <source>Next lesson</source>
        <translation>وانەی داهاتوو</translation>
    </message>
    <message>
        <source>Full screen (Return: player focused)</source>
        <translation>پڕبەشاشە (Return: کاتێک لێدەر هەڵبژێردراوە)</translation>
    </message>
    <message>
        <source>Leave full screen, stop the countdown, go back</source>
        <translation>دەرچوون لە پڕبەشاشە، وەستاندنی ژماردنی پێچەوانە، گەڕانەوە</translation>
    </message>
    <message>
        <source>Between the sidebar and the player</source>
        <translation>گواستنەوە لە نێوان لاتەنیشت و لێدەر</translation>
    </message>
    <message>
        <source>Next or previous control</source>
        <translation>کۆنترۆڵی دواتر یان پێشوو</translation>
    </message>
    <message>
        <source>Move in a list (Home and End: its ends)</source>
        <translation>جووڵە لە لیستدا (Home و End: سەرەتا و کۆتایی)</translation>
    </message>
    <message>
        <source>Open or close a segment</source>
        <translation>کردنەوە یان داخستنی بەش</translation>
    </message>
    <message>
        <source>Open the course, start the lesson</source>
        <translation>کردنەوەی خول، دەستپێکردنی وانە</translation>
    </message>
    <message>
        <source>Back to the courses</source>
        <translation>گەڕانەوە بۆ خولەکان</translation>
    </message>
    <message>
        <source>A letter</source>
        <translation>پیتێک</translation>
    </message>
    <message>
        <source>Search the list</source>
        <translation>گەڕان لە لیستدا</translation>
    </message>
    <message>
        <source>This list of keys</source>
        <translation>ئەم لیستەی کلیلەکان</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>دەرچوون</translation>
    </message>
    <message>
        <source>Keyboard Keys</source>
        <translation>کلیلەکانی تەختەکلیل</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>داخستن</translation>
    </message>
</context>
</TS>
