<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name>QObject</name>
    <message>
        <source>direction</source>
        <translation>rtl</translation>
    </message>
    <message>
        <source>DbErr.</source>
        <translation>تعذّر فتح قاعدة بيانات البرنامج. إذا استمرت المشكلة، فتحقّق من مجلد بيانات البرنامج.</translation>
    </message>
    <message>
        <source>Close APP</source>
        <translation>إغلاق البرنامج</translation>
    </message>
    <message>
        <source>Folder Refused %1.</source>
        <translation>لا يمكن للمجلد %1 أن يحفظ ملفات دورة: فهو ليس مسارًا كاملًا، أو هو المجلد الرئيسي أو مجلد أعلى منه أو مجلد بيانات البرنامج نفسه. لم يُكتب فيه شيء ولم يُحذف منه شيء. اختر مجلدًا آخر للدورة.</translation>
    </message>
    <message>
        <source>Player Running.</source>
        <translation>المشغّل يعمل بالفعل على هذه المكتبة لكنه لا يستجيب بعد (ربما ما زال يبدأ). انتظر ظهور نافذته ثم حاول مرة أخرى.</translation>
    </message>
</context>
<context>
    <name>Win</name>
    <message>
        <source>Course Missing.</source>
        <translation>لم تعد هذه الدورة في مكتبتك.</translation>
    </message>
    <message>
        <source>DB %1 Error.</source>
        <translation>حدث الخطأ %1 أثناء الوصول إلى قاعدة البيانات. غالبًا ما تحل إعادة ضبط البرنامج المشكلة؛ تبقى ملفات الدورات على القرص.</translation>
    </message>
    <message>
        <source>Reset APP</source>
        <translation>إعادة ضبط البرنامج</translation>
    </message>
    <message>
        <source>Rate Computation.</source>
        <translation>زيادة سرعة التشغيل تزيد عبء المعالجة بالنسبة نفسها، وقد تسبّب تقطّع التشغيل في الأجهزة ذات المعالج الضعيف.</translation>
    </message>
    <message>
        <source>Understand</source>
        <translation>فهمت</translation>
    </message>
    <message>
        <source>Exam Active.</source>
        <translation>لم ينتهِ الاختبار بعد.</translation>
    </message>
    <message>
        <source>Next Exam %1.</source>
        <translation>التالي هو الاختبار «%1»: ابدأه من صفحة الدورة عندما تكون مستعدًا.</translation>
    </message>
    <message>
        <source>Course End.</source>
        <translation>لقد وصلت إلى نهاية الدورة.</translation>
    </message>
    <message>
        <source>Courses Recovered.</source>
        <translation>عادت %1 من الدورات من قاعدة البيانات التالفة مع كل ما أمكن قراءته. حُفظ الملف التالف باسم &quot;%2&quot; في مجلد بيانات البرنامج. سيُعاد تشغيل البرنامج الآن.</translation>
    </message>
    <message>
        <source>Nothing Recovered.</source>
        <translation>تعذّرت قراءة أي شيء من قاعدة البيانات التالفة، لذا تُركت في مكانها كما كانت تمامًا. سيُغلق البرنامج الآن؛ إذا عاد الخطأ عند التشغيل التالي، فيُرجى التواصل مع الدعم.</translation>
    </message>
    <message>
        <source>Restart APP</source>
        <translation>إعادة تشغيل البرنامج</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>المشغل</translation>
    </message>
</context>
<context>
    <name>WDialog</name>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
</context>
<context>
    <name>WFoot</name>
    <message>
        <source>Play/Pause</source>
        <translation>تشغيل/إيقاف مؤقت</translation>
    </message>
    <message>
        <source>Open Sidebar</source>
        <translation>فتح الشريط الجانبي</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>خفيف</translation>
    </message>
    <message>
        <source>Low Complexity Playing</source>
        <translation>يُعرض الملف منخفض التعقيد لهذا الدرس</translation>
    </message>
    <message>
        <source>Captions</source>
        <translation>الترجمة النصية</translation>
    </message>
</context>
<context>
    <name>WGain</name>
    <message>
        <source>Mute/Unmute</source>
        <translation>كتم/إلغاء الكتم</translation>
    </message>
</context>
<context>
    <name>MError</name>
    <message>
        <source>Retry</source>
        <translation>إعادة المحاولة</translation>
    </message>
    <message>
        <source>Redownload</source>
        <translation>إعادة التنزيل</translation>
    </message>
    <message>
        <source>Go to Exam</source>
        <translation>الذهاب إلى الاختبار</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>دعم الحزمة</translation>
    </message>
    <message>
        <source>Err Help</source>
        <translation>مساعدة حول الخطأ</translation>
    </message>
    <message>
        <source>Net Help</source>
        <translation>مساعدة حول خطأ الشبكة</translation>
    </message>
    <message>
        <source>App DL</source>
        <translation>تنزيل الإصدار الجديد</translation>
    </message>
    <message>
        <source>App UpNew.</source>
        <translation>يتوفر إصدار جديد من البرنامج.</translation>
    </message>
    <message>
        <source>App Aduio %1.</source>
        <translation>الخطأ %1 في تشغيل الصوت.</translation>
    </message>
    <message>
        <source>App Exam.</source>
        <translation>لم تجتز الاختبار المطلوب مسبقًا لهذا الجزء.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>حدث الخطأ %1 أثناء فتح الملف.</translation>
    </message>
    <message>
        <source>File Read %1.</source>
        <translation>حدث الخطأ %1 أثناء قراءة الملف.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>حدث الخطأ %1 أثناء كتابة الملف.</translation>
    </message>
    <message>
        <source>File Space %1 &lt; %2.</source>
        <translation>حرّر ما لا يقل عن %2 ميغابايت من المساحة على القرص %1.</translation>
    </message>
    <message>
        <source>Net Offline %1.</source>
        <translation>خطأ الشبكة %1 أثناء التحديث. يمكنك استخدامه دون اتصال، لكن قد تكون البيانات قديمة.</translation>
    </message>
    <message>
        <source>App UpReq.</source>
        <translation>لم يعد هذا الإصدار من البرنامج مدعومًا، يرجى تنزيل الإصدار الجديد وتثبيته.</translation>
    </message>
    <message>
        <source>DL Unknown.</source>
        <translation>لم يرفع الناشر هذا الملف أو أزاله من الخادم.</translation>
    </message>
    <message>
        <source>DL UpReq.</source>
        <translation>يتطلب تشغيل هذا الملف إصدارًا أحدث من البرنامج.</translation>
    </message>
    <message>
        <source>DL Incomplete.</source>
        <translation>لم يكتمل رفع هذا الملف بعد.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>التنزيلات محدودة لهذا الحساب. تواصل مع الدعم لمزيد من المعلومات.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>لا يمكن الوصول إلى هذا الجزء لأحد الأسباب: عدم اجتياز الاختبار المطلوب مسبقًا، أو عدم دفع الأقساط، أو غير ذلك. تواصل مع الدعم لمزيد من المعلومات.</translation>
    </message>
    <message>
        <source>App Play %1.</source>
        <translation>حدث الخطأ %1 أثناء تشغيل الملف.</translation>
    </message>
    <message>
        <source>Unknown Error %1-%2.</source>
        <translation>حدث خطأ غير معروف %1-%2.</translation>
    </message>
</context>
<context>
    <name>MLoad</name>
    <message>
        <source>Network Help</source>
        <translation>مساعدة الشبكة</translation>
    </message>
    <message>
        <source>Starting In</source>
        <translation>يبدأ خلال %1 ث · %2 كيلوبايت/ث</translation>
    </message>
    <message>
        <source>Resuming In</source>
        <translation>يُستأنف خلال %1 ث · %2 كيلوبايت/ث</translation>
    </message>
    <message>
        <source>Link Speed</source>
        <translation>%1 كيلوبايت/ث</translation>
    </message>
</context>
<context>
    <name>WMain</name>
    <message>
        <source>Toggle Sidebar</source>
        <translation>إظهار/إخفاء الشريط الجانبي</translation>
    </message>
</context>
<context>
    <name>Downloader</name>
    <message>
        <source>Error %1 while downloading from %2</source>
        <translation>الخطأ %1 أثناء التنزيل من %2</translation>
    </message>
</context>
<context>
    <name>WHead</name>
    <message>
        <source>Always on Top</source>
        <translation>دائمًا في المقدمة</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>تصغير</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>تكبير</translation>
    </message>
    <message>
        <source>Normalize</source>
        <translation>الحجم العادي</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>ملء الشاشة</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>خروج</translation>
    </message>
</context>
<context>
    <name>WPane</name>
    <message>
        <source>Back to Courses</source>
        <translation>العودة إلى الدورات</translation>
    </message>
</context>
<context>
    <name>WSPane</name>
    <message>
        <source>Search</source>
        <translation>بحث</translation>
    </message>
    <message>
        <source>Close Search</source>
        <translation>إغلاق البحث</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>قائمة الدورات</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>إضافة دورة</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>التنزيلات المجدولة</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>الإعدادات</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>صفحة دعم الحزمة</translation>
    </message>
    <message>
        <source>Download Page</source>
        <translation>صفحة التنزيل</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>إظهار موقع التخزين</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>نسخ</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>تغيير موقع التخزين</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>اختيار موقع جديد</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>حذف الملفات</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>هل أنت متأكد من حذف ملفات %1؟</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>حذف الدورة</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>حذف الدورة لا يحذف ملفاتها. هل أنت متأكد من حذف %1؟</translation>
    </message>
    <message>
        <source>Continue %1</source>
        <translation>متابعة: %1</translation>
    </message>
</context>
<context>
    <name>WMedia</name>
    <message>
        <source>Add to Download List</source>
        <translation>إضافة إلى قائمة التنزيل</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>حذف الملف</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Delete %1 File?</source>
        <translation>هل أنت متأكد من حذف الملف %1؟</translation>
    </message>
</context>
<context>
    <name>SAdd</name>
    <message>
        <source>Published By %1</source>
        <translation>نشره %1</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>إضافة دورة</translation>
    </message>
    <message>
        <source>Add Course Help.</source>
        <translation>تأتي كل دورة مع ملف دورة من ناشرها. افتح ذلك الملف هنا لإضافة الدورة إلى مكتبتك.</translation>
    </message>
    <message>
        <source>Open Course File</source>
        <translation>فتح ملف الدورة</translation>
    </message>
    <message>
        <source>Course files (*.orvacourse)</source>
        <translation>ملفات الدورات (*.orvacourse)</translation>
    </message>
    <message>
        <source>Storage Folder</source>
        <translation>مجلد تخزين ملفات الدورة:</translation>
    </message>
    <message>
        <source>Choose Folder</source>
        <translation>اختيار مجلد</translation>
    </message>
    <message>
        <source>Unnamed Course</source>
        <translation>دورة بلا اسم</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
    <message>
        <source>Course File Error.</source>
        <translation>لا يمكن قراءة ملف الدورة هذا.</translation>
    </message>
    <message>
        <source>Folder Error %1.</source>
        <translation>تعذّر إنشاء المجلد %1.</translation>
    </message>
    <message>
        <source>Course Exists.</source>
        <translation>هذه الدورة موجودة في مكتبتك بالفعل.</translation>
    </message>
</context>
<context>
    <name>SDownloads</name>
    <message>
        <source>Download List</source>
        <translation>قائمة التنزيل</translation>
    </message>
    <message>
        <source>Reset Errors</source>
        <translation>مسح الأخطاء</translation>
    </message>
    <message>
        <source>Pause/Download</source>
        <translation>إيقاف مؤقت/تنزيل</translation>
    </message>
    <message>
        <source>Downloads Help</source>
        <translation>مساعدة التنزيل</translation>
    </message>
    <message>
        <source>Downloads Off.</source>
        <translation>&lt;b&gt;التنزيل المجدول معطّل.&lt;/b&gt;&lt;br&gt;لتفعيله، حدّد وقت بدء التنزيل وانتهائه في إعدادات البرنامج.</translation>
    </message>
    <message>
        <source>Downloads Empty.</source>
        <translation>&lt;b&gt;لم يُضف أي ملف إلى قائمة التنزيل.&lt;/b&gt;&lt;br&gt;لإضافة ملف، انقر عليه بزر الفأرة الأيمن واختر «إضافة إلى قائمة التنزيل».</translation>
    </message>
    <message>
        <source>Download Finished %1</source>
        <translation>اكتمل التنزيل: %1</translation>
    </message>
</context>
<context>
    <name>WDownload</name>
    <message>
        <source>File Space.</source>
        <translation>لم تكن هناك مساحة كافية على القرص لحفظ الملف.</translation>
    </message>
    <message>
        <source>File Open %1.</source>
        <translation>حدث الخطأ %1 أثناء فتح الملف.</translation>
    </message>
    <message>
        <source>File Write %1.</source>
        <translation>حدث الخطأ %1 أثناء كتابة الملف.</translation>
    </message>
    <message>
        <source>DL Expired.</source>
        <translation>التنزيلات محدودة لهذا الحساب. تواصل مع الدعم لمزيد من المعلومات.</translation>
    </message>
    <message>
        <source>DL Limited.</source>
        <translation>لا يمكن الوصول إلى هذا الجزء لأحد الأسباب: عدم اجتياز الاختبار المطلوب مسبقًا، أو عدم دفع الأقساط، أو غير ذلك. تواصل مع الدعم لمزيد من المعلومات.</translation>
    </message>
    <message>
        <source>DL Short.</source>
        <translation>لا يملك الخادم الملف كاملًا. حاول مرة أخرى لاحقًا عبر «مسح الأخطاء».</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>حذف من التنزيل</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>خفيف</translation>
    </message>
    <message>
        <source>Low Complexity File</source>
        <translation>الملف منخفض التعقيد</translation>
    </message>
</context>
<context>
    <name>SSettings</name>
    <message>
        <source>Settings</source>
        <translation>الإعدادات</translation>
    </message>
    <message>
        <source>Settings Help</source>
        <translation>مساعدة الإعدادات</translation>
    </message>
    <message>
        <source>General Settings</source>
        <translation>الإعدادات العامة</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>اللغة</translation>
    </message>
    <message>
        <source>Continue Playback</source>
        <translation>متابعة التشغيل من الموضع السابق عند بدء الفيديو</translation>
    </message>
    <message>
        <source>Pause on Focus Lost</source>
        <translation>الإيقاف المؤقت والاستئناف عند تنشيط النافذة</translation>
    </message>
    <message>
        <source>Night Download</source>
        <translation>التنزيل الليلي</translation>
    </message>
    <message>
        <source>From</source>
        <translation>من الساعة</translation>
    </message>
    <message>
        <source>Till</source>
        <translation>حتى الساعة</translation>
    </message>
    <message>
        <source>Dl Warn.</source>
        <translation>يجب أن يبقى البرنامج مفتوحًا خلال هذه الفترة.</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>إعدادات الشبكة</translation>
    </message>
    <message>
        <source>Buffer</source>
        <translation>المخزن المؤقت</translation>
    </message>
    <message>
        <source>Download Low Complexity File</source>
        <translation>تنزيل الملف منخفض التعقيد</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>إعدادات الفيديو</translation>
    </message>
    <message>
        <source>Render Video Using GPU</source>
        <translation>عرض الفيديو باستخدام معالج الرسوميات</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>الجودة</translation>
    </message>
    <message>
        <source>High</source>
        <translation>عالية</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>متوسطة</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>منخفضة</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>إعدادات الصوت</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>المخرج</translation>
    </message>
    <message>
        <source>Sample Type</source>
        <translation>نوع العينة</translation>
    </message>
    <message>
        <source>Sample Rate</source>
        <translation>معدل العينات</translation>
    </message>
    <message>
        <source>Mono Audio</source>
        <translation>صوت أحادي</translation>
    </message>
    <message>
        <source>Amplify Audio</source>
        <translation>تضخيم الصوت</translation>
    </message>
    <message>
        <source>Reset Database</source>
        <translation>إعادة ضبط قاعدة بيانات البرنامج</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>لاحقًا</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>إعادة التشغيل</translation>
    </message>
    <message>
        <source>Language Change Restart.</source>
        <translation>يسري تغيير اللغة بعد إعادة تشغيل البرنامج.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Reset Database?</source>
        <translation>تؤدي إعادة ضبط البرنامج إلى حذف جميع الدورات المسجلة، لكنها لا تحذف الملفات. هل أنت متأكد من إعادة ضبط البرنامج؟</translation>
    </message>
    <message>
        <source>Lesson Quality</source>
        <translation>جودة الدرس</translation>
    </message>
    <message>
        <source>Quality Auto</source>
        <translation>تلقائي</translation>
    </message>
    <message>
        <source>Quality Normal</source>
        <translation>عادي</translation>
    </message>
    <message>
        <source>Quality Low</source>
        <translation>منخفض التعقيد</translation>
    </message>
    <message>
        <source>Play Next</source>
        <translation>تشغيل الدرس التالي تلقائيًا</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>صغير</translation>
    </message>
    <message>
        <source>Large</source>
        <translation>كبير</translation>
    </message>
    <message>
        <source>Caption Size</source>
        <translation>حجم الترجمة النصية</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>إيقاف</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>تلقائي</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>ميغابايت</translation>
    </message>
    <message>
        <source>Reset DB</source>
        <translation>إعادة التعيين</translation>
    </message>
</context>
<context>
    <name>MExam</name>
    <message>
        <source>Start Exam</source>
        <translation>بدء الاختبار</translation>
    </message>
    <message>
        <source>End Exam</source>
        <translation>إنهاء الاختبار</translation>
    </message>
    <message>
        <source>%1 Minutes</source>
        <translation>%1 دقيقة</translation>
    </message>
    <message>
        <source>%1 Hours</source>
        <translation>%1 ساعة</translation>
    </message>
    <message>
        <source>%1 Days</source>
        <translation>%1 يوم</translation>
    </message>
    <message>
        <source>Exam Passed</source>
        <translation>تم اجتيازه</translation>
    </message>
    <message>
        <source>Exam Prerequisite</source>
        <translation>متطلب سابق للمحتويات التالية</translation>
    </message>
    <message>
        <source>Exam Mark: %1</source>
        <translation>الحد الأدنى لنسبة الإجابات الصحيحة: %1</translation>
    </message>
    <message>
        <source>Exam Duration: %1</source>
        <translation>مدة الاختبار: %1 دقيقة</translation>
    </message>
    <message>
        <source>Exam Retake: %1</source>
        <translation>إعادة الاختبار: %1</translation>
    </message>
    <message>
        <source>Exam Retake After: %1</source>
        <translation>إعادة الاختبار بعد: %1</translation>
    </message>
    <message>
        <source>Exam Result Passed: %1 of %2</source>
        <translation>إجابات صحيحة: %1 من %2 سؤال، تم بلوغ الحد الأدنى للدرجة.</translation>
    </message>
    <message>
        <source>Exam Result Failed: %1 of %2</source>
        <translation>إجابات صحيحة: %1 من %2 سؤال، لم يتم بلوغ الحد الأدنى للدرجة.</translation>
    </message>
    <message>
        <source>Exam No Connection.</source>
        <translation>تعذر الاتصال بالخادم.</translation>
    </message>
    <message>
        <source>Exam Time Over.</source>
        <translation>انتهى وقت الاختبار.</translation>
    </message>
</context>
<context>
    <name>MNext</name>
    <message>
        <source>Next %1 In %2</source>
        <translation>التالي: %1 بعد %2 ثوانٍ</translation>
    </message>
    <message>
        <source>Play Now</source>
        <translation>شغّل الآن</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
</context>
<context>
    <name>WSegment</name>
    <message>
        <source>Done %1 Of %2</source>
        <translation>أُنجز %1 من %2</translation>
    </message>
</context>
<context>
    <name>Captions</name>
    <message>
        <source>Captions Off</source>
        <translation>إيقاف</translation>
    </message>
    <message>
        <source>Transcript</source>
        <translation>النص الكامل</translation>
    </message>
</context>
<context>
    <name>WTranscript</name>
    <message>
        <source>Transcript</source>
        <translation>النص الكامل</translation>
    </message>
    <message>
        <source>Search Transcript</source>
        <translation>البحث في النص</translation>
    </message>
    <message>
        <source>Captions could not be read</source>
        <translation>تعذرت قراءة الترجمة النصية</translation>
    </message>
</context>
<context>
    <name>WSaid</name>
    <message>
        <source>Play from %1</source>
        <translation>تشغيل من %1</translation>
    </message>
    <message>
        <source>Said at %1: %2</source>
        <translation>قيل عند %1: %2</translation>
    </message>
</context>
<context>
    <name>Spoken</name>
    <message>
        <source>One Hour</source>
        <translation>ساعة واحدة</translation>
    </message>
    <message>
        <source>Hours %1</source>
        <translation>%1 ساعات</translation>
    </message>
    <message>
        <source>One Minute</source>
        <translation>دقيقة واحدة</translation>
    </message>
    <message>
        <source>Minutes %1</source>
        <translation>%1 دقائق</translation>
    </message>
    <message>
        <source>One Second</source>
        <translation>ثانية واحدة</translation>
    </message>
    <message>
        <source>Seconds %1</source>
        <translation>%1 ثوانٍ</translation>
    </message>
    <message>
        <source>Units %1 %2</source>
        <translation>%1 و%2</translation>
    </message>
    <message>
        <source>Time %1 Of %2</source>
        <translation>%1 من %2</translation>
    </message>
    <message>
        <source>Percent %1</source>
        <translation>%1 بالمئة</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>فيديو</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>صوت</translation>
    </message>
    <message>
        <source>Text Lesson</source>
        <translation>نص</translation>
    </message>
    <message>
        <source>Exam</source>
        <translation>اختبار</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>قيد التشغيل</translation>
    </message>
    <message>
        <source>Locked By Exam</source>
        <translation>مقفل حتى اجتياز اختبار</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>مكتمل</translation>
    </message>
    <message>
        <source>Watched %1</source>
        <translation>تمت مشاهدة %1 بالمئة</translation>
    </message>
    <message>
        <source>Not Started</source>
        <translation>لم يبدأ</translation>
    </message>
    <message>
        <source>Continue Here</source>
        <translation>تابع من هنا</translation>
    </message>
    <message>
        <source>List Comma</source>
        <translation>، </translation>
    </message>
    <message>
        <source>Expanded</source>
        <translation>مفتوح</translation>
    </message>
    <message>
        <source>Collapsed</source>
        <translation>مطوي</translation>
    </message>
    <message>
        <source>Left %1</source>
        <translation>بقي %1</translation>
    </message>
    <message>
        <source>Playing %1</source>
        <translation>قيد التشغيل: %1</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>موضع التشغيل</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>مستوى الصوت</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>السرعة</translation>
    </message>
</context>
<context>
    <name>KeySheet</name>
    <message>
        <source>Play or pause</source>
        <translation>تشغيل أو إيقاف مؤقت</translation>
    </message>
    <message>
        <source>Back or forward 10 seconds</source>
        <translation>رجوع أو تقدم 10 ثوانٍ</translation>
    </message>
    <message>
        <source>Back or forward 5 seconds</source>
        <translation>رجوع أو تقدم 5 ثوانٍ</translation>
    </message>
    <message>
        <source>The start or the last 5 seconds (player focused)</source>
        <translation>البداية أو آخر 5 ثوانٍ (عند تحديد المشغل)</translation>
    </message>
    <message>
        <source>Volume up or down (player focused)</source>
        <translation>رفع الصوت أو خفضه (عند تحديد المشغل)</translation>
    </message>
    <message>
        <source>Mute or unmute</source>
        <translation>كتم الصوت أو إلغاء الكتم</translation>
    </message>
    <message>
        <source>Slower or faster</source>
        <translation>أبطأ أو أسرع</translation>
    </message>
    <message>
        <source>Next lesson</source>
        <translation>الدرس التالي</translation>
    </message>
    <message>
        <source>Full screen (Return: player focused)</source>
        <translation>ملء الشاشة (Return: عند تحديد المشغل)</translation>
    </message>
    <message>
        <source>Leave full screen, stop the countdown, go back</source>
        <translation>الخروج من ملء الشاشة، إيقاف العد التنازلي، الرجوع</translation>
    </message>
    <message>
        <source>Between the sidebar and the player</source>
        <translation>التنقل بين الشريط الجانبي والمشغل</translation>
    </message>
    <message>
        <source>Next or previous control</source>
        <translation>عنصر التحكم التالي أو السابق</translation>
    </message>
    <message>
        <source>Move in a list (Home and End: its ends)</source>
        <translation>التنقل في القائمة (Home وEnd: بدايتها ونهايتها)</translation>
    </message>
    <message>
        <source>Open or close a segment</source>
        <translation>فتح القسم أو إغلاقه</translation>
    </message>
    <message>
        <source>Open the course, start the lesson</source>
        <translation>فتح الدورة، بدء الدرس</translation>
    </message>
    <message>
        <source>Back to the courses</source>
        <translation>الرجوع إلى الدورات</translation>
    </message>
    <message>
        <source>A letter</source>
        <translation>حرف</translation>
    </message>
    <message>
        <source>Search the list</source>
        <translation>البحث في القائمة</translation>
    </message>
    <message>
        <source>This list of keys</source>
        <translation>قائمة المفاتيح هذه</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>خروج</translation>
    </message>
    <message>
        <source>Keyboard Keys</source>
        <translation>مفاتيح لوحة المفاتيح</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
</context>
</TS>
